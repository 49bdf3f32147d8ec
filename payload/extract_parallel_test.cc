// The extraction copies entries' data on two threads at once while what the log and the user see
// keeps the archive's order.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "payload/file_keeper.h"
#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ReadHostFile;
using quarix::testing::ZipEntry;

// How long the first write waits for a second file's write before it gives up.
constexpr auto kPatience = std::chrono::seconds(10);

// Writes that are in progress at once, over every file handed out.
struct Meeting {
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  int mostInside = 0;
  bool gaveUp = false;
};

// A file whose writes meet: a write waits (at most kPatience, once) until a write of another file
// has started too, so that copies made one after another show as such instead of passing.
class MeetingStream final : public platform::FileStream {
 public:
  MeetingStream(std::unique_ptr<platform::FileStream> real, Meeting* meeting)
      : real_(std::move(real)), meeting_(meeting) {}

  platform::ApiRet Write(const void* data, size_t size) override {
    {
      std::unique_lock<std::mutex> lock(meeting_->mutex);
      ++meeting_->inside;
      meeting_->mostInside = std::max(meeting_->mostInside, meeting_->inside);
      meeting_->changed.notify_all();
      if (!meeting_->changed.wait_for(
              lock, kPatience, [this] { return meeting_->mostInside >= 2 || meeting_->gaveUp; })) {
        meeting_->gaveUp = true;
      }
    }
    const platform::ApiRet rc = real_->Write(data, size);
    std::lock_guard<std::mutex> lock(meeting_->mutex);
    --meeting_->inside;
    return rc;
  }

  platform::ApiRet Read(void* buffer, size_t size, size_t* got) override {
    return real_->Read(buffer, size, got);
  }
  platform::ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    return real_->ReadAt(offset, buffer, size, got);
  }
  platform::ApiRet Flush() override { return real_->Flush(); }
  platform::ApiRet Seek(uint64_t offset) override { return real_->Seek(offset); }
  platform::ApiRet Tell(uint64_t* offset) override { return real_->Tell(offset); }
  platform::ApiRet Size(uint64_t* size) override { return real_->Size(size); }
  platform::ApiRet SetTimes(time_t accessTime, time_t modificationTime) override {
    return real_->SetTimes(accessTime, modificationTime);
  }
  platform::ApiRet Truncate() override { return real_->Truncate(); }
  platform::ApiRet SetBuffer(char* buffer, size_t size) override {
    return real_->SetBuffer(buffer, size);
  }
  platform::ApiRet Close() override { return real_->Close(); }

 private:
  std::unique_ptr<platform::FileStream> real_;
  Meeting* meeting_;
};

// The machine's services; every file of new data opened for writing ("...\\new...", or a kept
// file's replacement "....NEW") meets the others.
class MeetingFiles : public platform::EnvWrapper {
 public:
  platform::ApiRet OpenFile(const std::string& path, const char* mode,
                            platform::File* file) override {
    platform::File real;
    const platform::ApiRet rc = EnvWrapper::OpenFile(path, mode, &real);
    const bool newData = path.find("\\new") != std::string::npos ||
                         (path.size() > 4 && path.compare(path.size() - 4, 4, ".NEW") == 0);
    if (rc != platform::NO_ERROR || std::string(mode).find('w') == std::string::npos || !newData) {
      *file = std::move(real);
      return rc;
    }
    *file = platform::File(std::make_unique<MeetingStream>(real.release(), &meeting));
    return rc;
  }
  Meeting meeting;
};

// Text that deflates, `size` bytes, different for each seed.
std::string Text(size_t size, int seed) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "note " + std::to_string((i + seed) * 7919 % 100003) + " of the driver\r\n";
  }
  text.resize(size);
  return text;
}

// A file of the user's at `host`, older than every entry: it is kept and replaced.
void PutOlderFile(const std::string& host, const std::string& text) {
  quarix::testing::WriteHostFile(host, text);
  const struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(host.c_str(), times), 0) << host;
}

// The tag and the path of each record of the log that names a file, in order.
std::vector<std::string> FileRecords(const std::string& log) {
  std::vector<std::string> records;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    if (line.rfind("<FileInst>,", 0) == 0 || line.rfind("<FileRemoved>,", 0) == 0) {
      records.push_back(line);
    }
    // The kept name and sums differ from run to run; the path is what must come in order.
    if (line.rfind("<FileKept>,", 0) == 0) records.push_back(line.substr(0, line.find(',', 11)));
  }
  return records;
}

struct ParallelCase {
  const char* name;
  int replaced;  // the first files are there already, older: each is kept and replaced
};

void PrintTo(const ParallelCase& c, std::ostream* os) { *os << c.name; }

class ParallelExtractTest : public ::testing::TestWithParam<ParallelCase> {};

// Given a package of several new files, whole and streamed, after files that replace kept ones,
// the data of two entries should be written at once (a file that stands there is kept while the
// entries before it are still in flight, to be put back should one of them fail), and the log
// should name every file in the archive's order, each "<FileKept>" before its "<FileInst>".
TEST_P(ParallelExtractTest, TwoEntriesInFlightAndTheLogInArchiveOrder) {
  const ParallelCase& c = GetParam();
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 10; ++i) {
    // Taken whole, and streamed (past 1 MiB); deflated and stored.
    const size_t size = i % 4 == 3 ? 1500000 : 200000 + 1000 * i;
    const std::string name = (i < c.replaced ? "USERDIR/old" : "USERDIR/new") + std::to_string(i);
    entries.push_back({name + ".txt", Text(size, i), i % 2 == 0});
  }
  InstallerMachine machine({{MakeZip(entries), static_cast<int>(entries.size())}});
  machine.MakeFolder("C/VORN");
  std::vector<std::string> expected;
  if (c.replaced > 0) {
    for (int i = 0; i < c.replaced; ++i) {
      const ZipEntry& e = entries[static_cast<size_t>(i)];
      const std::string host = machine.HostOf("C:\\VORN\\" + e.name.substr(8));
      PutOlderFile(host, "the old " + e.name);
    }
    ASSERT_TRUE(BeginKeeping(machine.ctx()));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string path = "C:\\VORN\\" + entries[i].name.substr(8);
    // A new file is recorded before it is created; the first one found standing there takes its
    // record back before it is kept.
    if (i == 0 && c.replaced > 0) {
      expected.push_back("<FileInst>," + path);
      expected.push_back("<FileRemoved>," + path);
    }
    if (static_cast<int>(i) < c.replaced) expected.push_back("<FileKept>," + path);
    expected.push_back("<FileInst>," + path);
  }

  MeetingFiles files;
  OpenPackageArchive(machine.ctx(), 0);
  ::testing::internal::CaptureStdout();
  ExtractResult result;
  {
    platform::ScopedEnv scope(&files);
    result = ExtractPackage(machine.ctx());
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, ExtractResult::kDone) << printed;
  EXPECT_GE(files.meeting.mostInside, 2) << "the entries' data was written one at a time";
  EXPECT_FALSE(files.meeting.gaveUp);
  EXPECT_EQ(FileRecords(machine.LogText()), expected);
  EXPECT_EQ(machine.state().filesDone.load(), entries.size());
  for (const ZipEntry& e : entries) {
    EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\" + e.name.substr(8))), e.data) << e.name;
  }
}

const ParallelCase kParallelCases[] = {{"NewFiles", 0}, {"KeptThenNew", 4}, {"AllKept", 10}};

INSTANTIATE_TEST_SUITE_P(Table, ParallelExtractTest, ::testing::ValuesIn(kParallelCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TwiceCase {
  const char* name;
  bool standsThere;        // an older file of that name is there before the run
  const char* secondName;  // how the later entry spells it
};

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

class SameFileTwiceTest : public ::testing::TestWithParam<TwiceCase> {};

// Given a package that names one file twice, spelt differently (case, a "." component, a doubled
// separator), with another entry between them
// (both in flight at once), the later entry's data should end up in the file and the run should
// succeed: the later entry waits until the earlier one has placed its data before it looks at the
// file, rather than find it moved away and write beside the earlier one's.
TEST_P(SameFileTwiceTest, TheLaterDataWins) {
  const TwiceCase& c = GetParam();
  const std::vector<ZipEntry> entries = {{"USERDIR/same.txt", Text(300000, 1), true},
                                         {"USERDIR/other.txt", Text(200000, 2), true},
                                         {c.secondName, Text(250000, 3), false}};
  InstallerMachine machine({{MakeZip(entries), static_cast<int>(entries.size())}});
  machine.MakeFolder("C/VORN");
  const std::string host = machine.HostOf("C:\\VORN\\same.txt");
  if (c.standsThere) {
    PutOlderFile(host, "the old one");
  }
  ASSERT_TRUE(BeginKeeping(machine.ctx()));

  OpenPackageArchive(machine.ctx(), 0);
  ::testing::internal::CaptureStdout();
  const ExtractResult result = ExtractPackage(machine.ctx());
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, ExtractResult::kDone) << printed;
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\same.txt")), entries[2].data);
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\other.txt")), entries[1].data);
  const std::string log = machine.LogText();
  EXPECT_EQ(log.find("<FileRemoved>,C:\\VORN\\other.txt"), std::string::npos) << log;
}

const TwiceCase kTwiceCases[] = {{"NewFile", false, "USERDIR/SAME.TXT"},
                                 {"KeptFile", true, "USERDIR/SAME.TXT"},
                                 {"KeptFileSpeltWithADot", true, "USERDIR/./Same.txt"},
                                 {"KeptFileSpeltWithTwoSeparators", true, "USERDIR//same.TXT"}};

INSTANTIATE_TEST_SUITE_P(Table, SameFileTwiceTest, ::testing::ValuesIn(kTwiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarix
