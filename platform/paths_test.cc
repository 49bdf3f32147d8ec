/*
 * Checks how OS/2 paths resolve to host paths inside a test machine and how the per-drive current
 * directories behave. The fixture builds drives C and D with mixed-case folders and with links
 * that stay inside the machine or lead out of it. ResolveTest runs a table of rows, and each row
 * sets the current directories and drive before it resolves. Further tests cover choosing among
 * case variants, links inside a drive folder that is itself a link, the length limit,
 * current-directory errors, canonical full paths, the boot drive and use from several threads.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "testing/machine.h"

namespace platform {
namespace {

// A machine with drives C and D, a folder stored in mixed case, and links that stay inside the
// machine or lead out of it.
class PathsTest : public ::testing::Test {
 protected:
  // out points at m_.host(), dangling points nowhere, toD leads to drive D's folder, and escape
  // climbs three folders up from C/OS2. The table expects only toD to be followed.
  PathsTest() {
    m_.MakeFolder("C/OS2/Drivers");
    m_.MakeFolder("C/Work/Sub");
    m_.MakeFolder("D/Data");
    symlink(m_.host().c_str(), m_.Host("C/out").c_str());
    symlink("/nonexistent/target", m_.Host("C/dangling").c_str());
    symlink("../D", m_.Host("C/toD").c_str());
    symlink("../../..", m_.Host("C/OS2/escape").c_str());
  }
  quarix::testing::ScopedMachine m_;
};

// The current drive and directories are process-wide, so every row sets all three rather than
// inherit an earlier row's. host is checked only when rc is NO_ERROR.
struct ResolveCase {
  const char* name;
  uint32_t drive;    // current drive
  const char* cDir;  // current directory of C: and of D: ("" = root)
  const char* dDir;
  const char* path;
  ApiRet rc;
  const char* host;  // expected host path below the machine folder
};

// Lets gtest print a failing row as its name and path rather than as raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name << " " << c.path; }

class ResolveTest : public PathsTest, public ::testing::WithParamInterface<ResolveCase> {};

const ResolveCase kResolveCases[] = {
    {"Exact", 3, "", "", "C:\\OS2\\INSTALL\\SYSLEVEL.OS2", NO_ERROR, "C/OS2/INSTALL/SYSLEVEL.OS2"},
    {"LowerCaseForwardSlashes", 3, "", "", "c:/os2/install/syslevel.os2", NO_ERROR,
     "C/OS2/INSTALL/SYSLEVEL.OS2"},
    {"MixedSeparatorsAndCase", 3, "", "", "C:\\os2/Install\\SysLevel.Os2", NO_ERROR,
     "C/OS2/INSTALL/SYSLEVEL.OS2"},
    {"StoredCaseKeptNewTailKeepsGivenCase", 3, "", "", "C:\\OS2\\DRIVERS\\VORN\\Graphics.BPD",
     NO_ERROR, "C/OS2/Drivers/VORN/Graphics.BPD"},
    {"DotDotStopsAtDriveRoot", 3, "", "", "C:\\..\\..\\CONFIG.SYS", NO_ERROR, "C/CONFIG.SYS"},
    {"DotDotFromInsideToRootAndBeyond", 3, "", "", "C:\\OS2\\INSTALL\\..\\..\\..\\config.sys",
     NO_ERROR, "C/CONFIG.SYS"},
    {"DotsAndTrailingSeparator", 3, "", "", "C:\\.\\OS2\\.\\INSTALL\\", NO_ERROR, "C/OS2/INSTALL"},
    {"DriveRoot", 3, "", "", "C:\\", NO_ERROR, "C"},
    {"RootedPathOnCurrentDrive", 4, "", "", "\\data\\x", NO_ERROR, "D/Data/x"},
    {"RelativeToCurrentDirectory", 3, "Work", "", "sub\\f.txt", NO_ERROR, "C/Work/Sub/f.txt"},
    {"RelativeDotDotUpToRoot", 3, "Work\\Sub", "", "..\\..\\..\\CONFIG.SYS", NO_ERROR,
     "C/CONFIG.SYS"},
    {"DriveRelativeUsesThatDrivesDirectory", 3, "Work", "Data", "D:file", NO_ERROR, "D/Data/file"},
    {"DriveAloneIsItsCurrentDirectory", 3, "", "Data", "d:", NO_ERROR, "D/Data"},
    {"EmptyIsCurrentDirectory", 3, "Work", "", "", NO_ERROR, "C/Work"},
    {"MissingDrive", 3, "", "", "Q:\\X", ERROR_INVALID_DRIVE, ""},
    {"LinkLeadingOutRefused", 3, "", "", "C:\\out\\anything", ERROR_ACCESS_DENIED, ""},
    {"LinkLeadingOutAsLastComponent", 3, "", "", "c:\\OUT", ERROR_ACCESS_DENIED, ""},
    {"DanglingLinkRefused", 3, "", "", "C:\\dangling", ERROR_ACCESS_DENIED, ""},
    {"LinkClimbingOutOfTheMachine", 3, "", "", "C:\\OS2\\escape\\etc", ERROR_ACCESS_DENIED, ""},
    {"LinkInsideTheMachineAllowed", 3, "", "", "C:\\toD\\data", NO_ERROR, "C/toD/Data"},
};

TEST_P(ResolveTest, ResolvesToHostPath) {
  const ResolveCase& c = GetParam();
  ASSERT_EQ(Os().SetCurrentDir(std::string("C:\\") + c.cDir), NO_ERROR);
  ASSERT_EQ(Os().SetCurrentDir(std::string("D:\\") + c.dDir), NO_ERROR);
  ASSERT_EQ(Os().SetDefaultDisk(c.drive), NO_ERROR);
  std::string host;
  ASSERT_EQ(ResolvePath(c.path, &host), c.rc) << c.path << " gave " << host;
  if (c.rc == NO_ERROR) {
    EXPECT_EQ(host, m_.Host(c.host));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ResolveTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Among stored names that differ only in case the exact one wins, else the first in byte order; a
// name without letters has only its own spelling.
TEST_F(PathsTest, StoredNameChoice) {
  // Three case variants of one name need a case-sensitive host folder. With no exact match,
  // name.TXT picks NAME.TXT, first in byte order since 'A' sorts before 'a'; 456 is missing, so it
  // and the tail after it keep the given case.
  m_.Write("C/Work/Name.txt", "a");
  m_.Write("C/Work/NAME.TXT", "b");
  m_.Write("C/Work/name.txt", "c");
  m_.MakeFolder("C/Work/123");
  struct {
    const char* path;
    const char* host;
  } cases[] = {
      {"C:\\work\\name.txt", "C/Work/name.txt"}, {"C:\\WORK\\Name.txt", "C/Work/Name.txt"},
      {"C:\\work\\name.TXT", "C/Work/NAME.TXT"}, {"C:\\work\\123\\x.Y", "C/Work/123/x.Y"},
      {"C:\\work\\456\\x.Y", "C/Work/456/x.Y"},
  };
  for (const auto& c : cases) {
    std::string host;
    ASSERT_EQ(ResolvePath(c.path, &host), NO_ERROR) << c.path;
    EXPECT_EQ(host, m_.Host(c.host)) << c.path;
  }
}

// A drive folder that is a link to a folder outside the machine: links inside that drive may point
// into the drive's real folder, not elsewhere; several lookups in a row give the same answers.
TEST_F(PathsTest, LinksInsideALinkedDrive) {
  // The drive's real folder lies outside the machine. inner points into it and is followed; outer
  // points at its parent and is refused, since a link must land inside the machine root or the
  // drive's real path.
  const std::string real = m_.host() + "/elsewhere/E";
  std::filesystem::create_directories(real + "/Data");
  ASSERT_EQ(symlink(real.c_str(), m_.Host("E").c_str()), 0);
  ASSERT_EQ(symlink((real + "/Data").c_str(), (real + "/inner").c_str()), 0);
  ASSERT_EQ(symlink((m_.host() + "/elsewhere").c_str(), (real + "/outer").c_str()), 0);
  // The second round runs with the folder index already filled by the first and must give the same
  // answers.
  for (int round = 0; round < 2; ++round) {
    std::string host;
    EXPECT_EQ(ResolvePath("E:\\INNER\\file", &host), NO_ERROR);
    EXPECT_EQ(host, m_.Host("E/inner/file"));
    EXPECT_EQ(ResolvePath("E:\\data\\file", &host), NO_ERROR);
    EXPECT_EQ(host, m_.Host("E/Data/file"));
    EXPECT_EQ(ResolvePath("E:\\outer\\E", &host), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ResolvePath("C:\\out", &host), ERROR_ACCESS_DENIED);
  }
}

TEST_F(PathsTest, OverlongPathRefused) {
  std::string host;
  // The length counts 3 for drive and root plus each component with one separator. 3+396+1 = 400
  // is the most allowed, 401 is refused, and 3+301+101 = 405 is refused.
  EXPECT_EQ(ResolvePath("C:\\" + std::string(396, 'a'), &host), NO_ERROR);
  EXPECT_EQ(ResolvePath("C:\\" + std::string(397, 'a'), &host), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(ResolvePath("C:\\" + std::string(300, 'a') + "\\" + std::string(100, 'b'), &host),
            ERROR_FILENAME_EXCED_RANGE);
}

// Given a current directory on C: and another on D:, switching drives keeps each one.
TEST_F(PathsTest, EachDriveKeepsItsCurrentDirectory) {
  EXPECT_EQ(Os().QueryCurrentDisk(), 3u);  // the boot drive
  ASSERT_EQ(Os().SetCurrentDir("c:\\work\\SUB"), NO_ERROR);
  std::string dir;
  ASSERT_EQ(Os().QueryCurrentDir(3, &dir), NO_ERROR);
  EXPECT_EQ(dir, "Work\\Sub");  // the names as stored
  ASSERT_EQ(Os().SetDefaultDisk(4), NO_ERROR);
  // Drive 0 means the current disk, now D, whose directory is still the root.
  ASSERT_EQ(Os().QueryCurrentDir(0, &dir), NO_ERROR);
  EXPECT_EQ(dir, "");
  // Resolved on D, the current drive, so D's directory becomes Data while C's stays.
  ASSERT_EQ(Os().SetCurrentDir("Data"), NO_ERROR);
  ASSERT_EQ(Os().QueryCurrentDir(4, &dir), NO_ERROR);
  EXPECT_EQ(dir, "Data");
  ASSERT_EQ(Os().QueryCurrentDir(3, &dir), NO_ERROR);
  EXPECT_EQ(dir, "Work\\Sub");
  ASSERT_EQ(Os().SetDefaultDisk(3), NO_ERROR);
  std::string host;
  ASSERT_EQ(ResolvePath("f.txt", &host), NO_ERROR);
  EXPECT_EQ(host, m_.Host("C/Work/Sub/f.txt"));
  // Two .. steps from Work\Sub reach the root of C.
  ASSERT_EQ(Os().SetCurrentDir("..\\.."), NO_ERROR);
  ASSERT_EQ(Os().QueryCurrentDir(3, &dir), NO_ERROR);
  EXPECT_EQ(dir, "");
}

TEST_F(PathsTest, CurrentDirectoryErrors) {
  // A file and a missing folder both give ERROR_PATH_NOT_FOUND: resolution succeeds, but the stat
  // after it fails or finds no folder.
  EXPECT_EQ(Os().SetCurrentDir("C:\\CONFIG.SYS"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Os().SetCurrentDir("C:\\Missing"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Os().SetCurrentDir("Q:\\"), ERROR_INVALID_DRIVE);
  EXPECT_EQ(Os().SetCurrentDir("C:\\out"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Os().SetDefaultDisk(17), ERROR_INVALID_DRIVE);  // Q: has no folder
  EXPECT_EQ(Os().SetDefaultDisk(0), ERROR_INVALID_DRIVE);
  EXPECT_EQ(Os().SetDefaultDisk(27), ERROR_INVALID_DRIVE);
  std::string dir;
  EXPECT_EQ(Os().QueryCurrentDir(17, &dir), ERROR_INVALID_DRIVE);
  EXPECT_EQ(Os().QueryCurrentDisk(), 3u);
}

TEST_F(PathsTest, FullPathIsCanonical) {
  ASSERT_EQ(Os().SetCurrentDir("C:\\Work"), NO_ERROR);
  const std::pair<const char*, const char*> cases[] = {
      {"c:/os2/../os2/install/", "C:\\os2\\install"},
      {"x.txt", "C:\\Work\\x.txt"},
      {"\\", "C:\\"},
      {"d:..\\..", "D:\\"},
      {"..\\a\\.\\b", "C:\\a\\b"},
  };
  for (const auto& [path, expected] : cases) {
    std::string full;
    ASSERT_EQ(FullOs2Path(path, &full), NO_ERROR) << path;
    EXPECT_EQ(full, expected) << path;
  }
}

TEST(PathsBootTest, CurrentDriveStartsAtTheBootDrive) {
  // The current drive starts at the machine's boot drive, here D (4), so a rooted path lands on D.
  quarix::testing::ScopedMachine m({.drives = "CD", .ini = "boot = D\n"});
  EXPECT_EQ(Os().QueryCurrentDisk(), 4u);
  std::string host;
  ASSERT_EQ(ResolvePath("\\X", &host), NO_ERROR);
  EXPECT_EQ(host, m.Host("D/X"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Worker threads share the layer's current directories and search handles: under the thread
// sanitizer build this shows the state is guarded; here each thread checks its own results.
TEST_F(PathsTest, ConcurrentUseFromSeveralThreads) {
  m_.Write("C/Work/Sub/a.txt", "");
  std::atomic<int> failures{0};
  auto worker = [&](int id) {
    for (int i = 0; i < 200; ++i) {
      std::string host;
      if (ResolvePath("c:\\work\\sub\\A.TXT", &host) != NO_ERROR ||
          host != m_.Host("C/Work/Sub/a.txt")) {
        ++failures;
      }
      // Even threads set D's directory to Data and odd ones to the root, so the check below
      // accepts either value from any thread.
      if (Os().SetCurrentDir(id % 2 == 0 ? "D:\\Data" : "D:\\") != NO_ERROR) ++failures;
      std::string dir;
      if (Os().QueryCurrentDir(4, &dir) != NO_ERROR || (dir != "Data" && dir != "")) ++failures;
      FindHandle handle = 0;
      FindResult result;
      // Each thread opens and closes its own search handle on every pass.
      if (Os().FindFirst("C:\\Work\\Sub\\*.txt", FILE_NORMAL, &handle, &result) != NO_ERROR ||
          result.name != "a.txt" || Os().FindClose(handle) != NO_ERROR) {
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < 4; ++id) threads.emplace_back(worker, id);
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace platform
