#include "platform/folder_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/folder_names.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/child.h"
#include "testing/machine.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// The answer a plain scan of `names` gives: the name itself when stored, else the first stored
// spelling in byte order, else "".
std::string Scan(const std::vector<std::string>& names, const std::string& name) {
  std::string best;
  for (const auto& stored : names) {
    if (stored == name) return stored;
    if (EqualsIgnoringCase(stored, name) && (best.empty() || stored < best)) best = stored;
  }
  return best;
}

// Given a long run of adds and removes over few spellings (so that many names share a probe run
// and removals shift entries across the table's end), every lookup should agree with a plain scan.
TEST(FolderNamesTest, AgreesWithAPlainScanThroughAddsAndRemoves) {
  std::mt19937 random(7);
  std::vector<std::string> spellings;
  for (int stem = 0; stem < 150; ++stem) {
    const std::string base = "name" + std::to_string(stem) + ".txt";
    for (int variant = 0; variant < 4; ++variant) {
      std::string spelled = base;
      for (size_t i = 0; i < spelled.size(); ++i) {
        if ((variant >> (i % 2)) & 1) spelled[i] = ToUpperAscii(spelled[i]);
      }
      spellings.push_back(spelled);
    }
  }
  FolderNames names;
  std::vector<std::string> stored;
  for (int step = 0; step < 6000; ++step) {
    const std::string& name = spellings[random() % spellings.size()];
    // Grow for the first half, then shrink, so that the table both fills and empties.
    const bool add = (random() % 100) < (step < 3000 ? 70u : 25u);
    const bool present = std::find(stored.begin(), stored.end(), name) != stored.end();
    if (add) {
      names.Add(name);
      if (!present) stored.push_back(name);
    } else {
      EXPECT_EQ(names.Remove(name), present) << name;
      stored.erase(std::remove(stored.begin(), stored.end(), name), stored.end());
    }
    ASSERT_EQ(names.size(), stored.size());
    if (step % 50 == 0) {
      for (const auto& probe : spellings) {
        ASSERT_EQ(std::string(names.Find(probe)), Scan(stored, probe)) << "step " << step;
      }
    }
  }
}

// Given 32,000 names of a typical length, the table should stay near its two words a name.
TEST(FolderNamesTest, ThirtyTwoThousandNamesStayCompact) {
  FolderNames names;
  char name[32];
  for (int i = 0; i < 32000; ++i) {
    std::snprintf(name, sizeof name, "file%05d.txt", i);
    names.Add(name);
  }
  EXPECT_EQ(names.Find("FILE31999.TXT"), "file31999.txt");
  EXPECT_LE(names.memory(), 1u << 20) << "bytes for 32,000 names";
}

// A folder of the machine, changed through the layer and behind its back (by another process),
// with the layer's answers compared to a plain listing of the folder after every step.
enum class Act {
  kWrite,         // the layer creates (or truncates) a file: a = OS/2 path
  kMakeFolder,    // the layer creates a folder: a
  kDelete,        // the layer deletes a file: a
  kRemoveFolder,  // the layer removes a folder: a
  kMove,          // the layer renames a to b
  kCopy,          // the layer copies a to b
  kOtherWrite,    // another process creates a file: a = name in the folder
  kOtherDelete,   // another process removes a file: a
  kOtherRename,   // another process renames a to b
  kOtherMakeFolder,
};

struct Step {
  Act act;
  const char* a;
  const char* b = "";
};

struct IndexCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<const char*> queries;  // names looked up in the folder after each step
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

const IndexCase kIndexCases[] = {
    {"NamesThatDifferOnlyInCase",
     {{Act::kWrite, "C:\\Work\\ReadMe.txt"},
      {Act::kOtherWrite, "README.TXT"},
      {Act::kOtherWrite, "readme.txt"},
      {Act::kDelete, "C:\\Work\\README.TXT"},
      {Act::kWrite, "C:\\Work\\readme.TXT"},
      {Act::kDelete, "C:\\Work\\readme.txt"},
      {Act::kOtherDelete, "ReadMe.txt"}},
     {"readme.txt", "README.TXT", "ReadMe.txt", "rEADME.TXT", "readme.TXT"}},
    {"CreatedByAnotherProcessBetweenResolutions",
     {{Act::kWrite, "C:\\Work\\first.txt"},
      {Act::kOtherWrite, "NEW.TXT"},
      {Act::kWrite, "C:\\Work\\second.txt"},
      {Act::kOtherMakeFolder, "Sub"},
      {Act::kOtherWrite, "Second.TXT"}},
     {"new.txt", "New.Txt", "sub", "SECOND.txt", "second.txt"}},
    {"DeletedBehindTheLayersBack",
     {{Act::kWrite, "C:\\Work\\A.txt"},
      {Act::kWrite, "C:\\Work\\b.TXT"},
      {Act::kOtherDelete, "A.txt"},
      {Act::kOtherDelete, "b.TXT"},
      {Act::kWrite, "C:\\Work\\a.TXT"}},
     {"a.txt", "A.TXT", "b.txt"}},
    {"Renames",
     {{Act::kWrite, "C:\\Work\\Old.txt"},
      {Act::kMove, "C:\\Work\\old.TXT", "C:\\Work\\New.TXT"},
      {Act::kOtherRename, "New.TXT", "nEw.txt"},
      {Act::kMove, "C:\\Work\\NEW.txt", "C:\\Work\\Deeper\\moved.txt"},
      {Act::kCopy, "C:\\Work\\deeper\\MOVED.TXT", "C:\\Work\\Copy.txt"},
      {Act::kOtherRename, "Copy.txt", "old.txt"}},
     {"old.txt", "new.txt", "NEW.TXT", "copy.txt", "deeper"}},
    {"FoldersMadeAndRemoved",
     {{Act::kMakeFolder, "C:\\Work\\Bin"},
      {Act::kOtherMakeFolder, "BIN"},
      {Act::kRemoveFolder, "C:\\Work\\bin"},
      {Act::kRemoveFolder, "C:\\Work\\BIN"},
      {Act::kMakeFolder, "C:\\Work\\bIn"}},
     {"bin", "Bin", "BIN"}},
};

class FolderIndexTest : public ::testing::TestWithParam<IndexCase> {
 protected:
  FolderIndexTest() {
    m_.MakeFolder("C/Work/Deeper");
    // Enough other names that the folder's table is not trivially small.
    for (int i = 0; i < 40; ++i) m_.Write("C/Work/other" + std::to_string(i) + ".dat", "");
  }

  // The host path a plain listing of C/Work gives for `name`.
  std::string Listed(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_.Host("C/Work"))) {
      names.push_back(entry.path().filename().string());
    }
    const std::string stored = Scan(names, name);
    return m_.Host("C/Work/" + (stored.empty() ? name : stored));
  }

  // Runs a host change in another process.
  static void InOtherProcess(const std::function<int()>& change) {
    const pid_t child = quarix::testing::StartChild(change);
    ASSERT_GT(child, 0);
    ASSERT_EQ(quarix::testing::WaitChild(child), 0);
  }

  void Run(const Step& step) {
    const std::string a = m_.Host("C/Work/") + step.a;
    const std::string b = m_.Host("C/Work/") + step.b;
    switch (step.act) {
      case Act::kWrite: {
        File file;
        ASSERT_EQ(Os().OpenFile(step.a, "wb", &file), NO_ERROR) << step.a;
        ASSERT_EQ(file.Close(), NO_ERROR);
        break;
      }
      case Act::kMakeFolder:
        ASSERT_EQ(Os().CreateDir(step.a), NO_ERROR) << step.a;
        break;
      case Act::kDelete:
        ASSERT_EQ(Os().DeleteFile(step.a), NO_ERROR) << step.a;
        break;
      case Act::kRemoveFolder:
        ASSERT_EQ(Os().DeleteDir(step.a), NO_ERROR) << step.a;
        break;
      case Act::kMove:
        ASSERT_EQ(Os().MoveReplace(step.a, step.b), NO_ERROR) << step.a;
        break;
      case Act::kCopy:
        ASSERT_EQ(Os().CopyFile(step.a, step.b, 0), NO_ERROR) << step.a;
        break;
      case Act::kOtherWrite:
        InOtherProcess([&] {
          const int fd = open(a.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
          return fd >= 0 && close(fd) == 0 ? 0 : 1;
        });
        break;
      case Act::kOtherDelete:
        InOtherProcess([&] { return unlink(a.c_str()) == 0 ? 0 : 1; });
        break;
      case Act::kOtherRename:
        InOtherProcess([&] { return rename(a.c_str(), b.c_str()) == 0 ? 0 : 1; });
        break;
      case Act::kOtherMakeFolder:
        InOtherProcess([&] { return mkdir(a.c_str(), 0755) == 0 ? 0 : 1; });
        break;
    }
  }

  quarix::testing::ScopedMachine m_;
};

// Given each step, every lookup in the folder should give what a plain listing of it gives.
TEST_P(FolderIndexTest, AgreesWithThePlainListing) {
  const IndexCase& c = GetParam();
  int stepNumber = 0;
  for (const Step& step : c.steps) {
    ++stepNumber;
    ASSERT_NO_FATAL_FAILURE(Run(step)) << "step " << stepNumber;
    for (const char* query : c.queries) {
      std::string host;
      ASSERT_EQ(ResolvePath(std::string("C:\\work\\") + query, &host), NO_ERROR) << query;
      EXPECT_EQ(host, Listed(query)) << "after step " << stepNumber << ", " << query;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FolderIndexTest, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Given files created one after another in one folder through the layer, each looked up in
// another case first, the folder should be listed once, whatever the number of files.
TEST(FolderIndexCountTest, AddingNamesDoesNotListTheFolderAgain) {
  quarix::testing::ScopedMachine m;
  m.MakeFolder("C/Many");
  uint64_t listings[2] = {};
  const int counts[2] = {20, 600};
  for (int round = 0; round < 2; ++round) {
    const std::string folder = "C:\\Many\\Round" + std::to_string(round);
    ASSERT_EQ(Os().CreateDir(folder), NO_ERROR);
    // The folders above are listed once, in the first round only; they are not what is counted.
    std::string above;
    ASSERT_EQ(ResolvePath(UpperAscii(folder), &above), NO_ERROR);
    const uint64_t before = FolderListings();
    for (int i = 0; i < counts[round]; ++i) {
      const std::string name = folder + "\\File" + std::to_string(i) + ".txt";
      std::string host;
      ASSERT_EQ(ResolvePath(UpperAscii(name), &host), NO_ERROR);
      File file;
      ASSERT_EQ(Os().OpenFile(name, "wb", &file), NO_ERROR);
      ASSERT_EQ(file.Close(), NO_ERROR);
      ASSERT_EQ(Os().SetFileTimes(LowerAscii(name), 1000000000, 1000000000), NO_ERROR);
    }
    listings[round] = FolderListings() - before;
  }
  EXPECT_EQ(listings[0], listings[1]);
  EXPECT_LE(listings[1], 1u);
}

// Given lookups in more folders than the index keeps, it should hold no more than its bound and
// still answer every lookup from a fresh listing.
TEST(FolderIndexBoundTest, KeepsTheMostRecentFoldersOnly) {
  quarix::testing::TempDir dir;
  FolderIndex index;
  for (size_t i = 0; i < kMaxIndexedFolders + 5; ++i) {
    const std::string folder = dir.path + "/f" + std::to_string(i);
    std::filesystem::create_directory(folder);
    std::fclose(std::fopen((folder + "/Name.TXT").c_str(), "w"));
    FolderStamp seen;
    EXPECT_EQ(index.Find(folder, "name.txt", &seen), "Name.TXT");
    EXPECT_TRUE(seen.valid);
    EXPECT_LE(index.folders(), kMaxIndexedFolders);
  }
  // The first folder was dropped; a lookup there lists it again.
  const uint64_t before = index.listings();
  FolderStamp seen;
  EXPECT_EQ(index.Find(dir.path + "/f0", "NAME.txt", &seen), "Name.TXT");
  EXPECT_EQ(index.listings(), before + 1);
  // The most recent one is kept and answers without a listing.
  EXPECT_EQ(index.Find(dir.path + "/f0", "name.TXT", &seen), "Name.TXT");
  EXPECT_EQ(index.listings(), before + 1);
}

// The run thread and the viewer thread resolve and create names at the same time: each thread's
// files should be found again in another case, and the folder should end up as listed.
TEST(FolderIndexThreadsTest, TwoThreadsCreatingInOneFolder) {
  quarix::testing::ScopedMachine m;
  m.MakeFolder("C/Shared");
  std::atomic<int> failures{0};
  auto worker = [&](int id) {
    for (int i = 0; i < 150; ++i) {
      const std::string name = "C:\\Shared\\T" + std::to_string(id) + "_" + std::to_string(i);
      File file;
      if (Os().OpenFile(name + ".txt", "wb", &file) != NO_ERROR || file.Close() != NO_ERROR) {
        ++failures;
      }
      std::string host;
      if (ResolvePath(LowerAscii(name) + ".TXT", &host) != NO_ERROR ||
          host != m.Host("C/Shared/T" + std::to_string(id) + "_" + std::to_string(i) + ".txt")) {
        ++failures;
      }
    }
  };
  std::thread one(worker, 1), two(worker, 2);
  one.join();
  two.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace platform
