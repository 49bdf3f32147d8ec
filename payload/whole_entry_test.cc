#include "payload/whole_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/install_state.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ZipEntry;

// Text that deflates well, `size` bytes.
std::string Text(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "line " + std::to_string(i * 7919 % 100000) + " of the driver's notes\r\n";
  }
  text.resize(size);
  return text;
}

// Everything an extraction leaves that a user or the uninstaller could see.
struct Outcome {
  int result = -1;
  std::string printed;
  bool exists = false;
  std::string content;
  bool dated = false;  // the file carries the entry's date
  bool afterWritten = false;
  std::string log;
  unsigned filesDone = 0;
  uint64_t whole = 0;  // entries that came out whole
};

Outcome Extract(const std::string& zip, bool wholeEntries) {
  InstallerMachine machine({{zip, 2}});
  SetWholeEntriesEnabled(wholeEntries);
  OpenPackageArchive(0);
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  const uint64_t before = WholeEntriesInflated();
  outcome.result = ExtractPackage();
  outcome.whole = WholeEntriesInflated() - before;
  outcome.printed = ::testing::internal::GetCapturedStdout();
  SetWholeEntriesEnabled(true);
  const std::string host = machine.HostOf("C:\\VORN\\entry.txt");
  outcome.exists = std::filesystem::exists(host);
  if (outcome.exists) {
    outcome.content = quarix::testing::ReadHostFile(host);
    struct stat st {};
    stat(host.c_str(), &st);
    std::tm date{};
    date.tm_year = 2021 - 1900, date.tm_mon = 5, date.tm_mday = 15, date.tm_hour = 10,
    date.tm_min = 20, date.tm_sec = 30, date.tm_isdst = -1;
    outcome.dated = st.st_mtime == std::mktime(&date);
  }
  outcome.afterWritten = std::filesystem::exists(machine.HostOf("C:\\VORN\\after.txt"));
  outcome.log = machine.LogText();
  outcome.filesDone = State().filesDone;
  return outcome;
}

struct LieCase {
  const char* name;
  bool deflate;  // else stored
  size_t size;   // of the entry's real data (text)
  uint32_t crcXor;
  int64_t compressedSizeDelta;
  int64_t sizeDelta;
  bool fails;
  bool whole;  // the entry comes out whole (else it streams through zlib)
};

void PrintTo(const LieCase& c, std::ostream* os) { *os << c.name; }

// Entries of 60 KB fit the whole-entry buffers; the 1.5 MB one is larger than they are, and its
// compressed data fits them. The stored ones are copied, not inflated, in one piece too.
const LieCase kLieCases[] = {
    {"Intact", true, 60000, 0, 0, 0, false, true},
    {"AtTheBound", true, kWholeEntryLimit, 0, 0, 0, false, true},
    {"JustBeyondTheBound", true, kWholeEntryLimit + 1, 0, 0, 0, false, false},
    {"WrongStoredCrc", true, 60000, 0x00010000, 0, 0, true, false},
    {"WrongStoredCrcBeyondTheBound", true, 1500000, 0x00010000, 0, 0, true, false},
    {"SizeTooSmall", true, 60000, 0, 0, -100, true, false},
    {"SizeTooLarge", true, 60000, 0, 0, 100, true, false},
    {"SizeBeyondTheBuffers", true, 60000, 0, 0, int64_t{5} << 20, true, false},
    {"SizeZero", true, 60000, 0, 0, -60000, true, false},
    {"LargeDataDeclaredSmall", true, 1500000, 0, 0, 1000 - 1500000, true, false},
    {"LargeDataDeclaredOneByteShort", true, 1500000, 0, 0, -1, true, false},
    {"CompressedSizeTooSmall", true, 60000, 0, -50, 0, true, false},
    {"CompressedSizeZero", true, 60000, 0, INT64_MIN, 0, true, false},
    // The deflate data ends where it ends; the bytes after it are not read as data.
    {"CompressedSizeTooLarge", true, 60000, 0, 20, 0, false, true},
    {"CompressedSizeBeyondTheArchive", true, 60000, 0, 500000, 0, true, false},
    {"CompressedSizeBeyondTheBuffers", true, 60000, 0, int64_t{5} << 20, 0, true, false},
    {"StoredIntact", false, 60000, 0, 0, 0, false, true},
    {"StoredBeyondTheBound", false, kWholeEntryLimit + 1, 0, 0, 0, false, false},
    {"StoredWrongCrc", false, 60000, 0x00010000, 0, 0, true, false},
    {"StoredSizeTooSmall", false, 60000, 0, 0, -100, true, false},
    {"StoredSizeTooLarge", false, 60000, 0, 0, 100, true, false},
    {"StoredCompressedSizeTooSmall", false, 60000, 0, -50, 0, true, false},
    {"StoredCompressedSizeTooLarge", false, 60000, 0, 20, 0, false, false},
    {"StoredCompressedSizeBeyondTheArchive", false, 60000, 0, 500000, 0, true, false},
};

class WholeEntryTest : public ::testing::TestWithParam<LieCase> {};

// Given an entry whose declared CRC or sizes lie, extracting it in one piece should fail (or
// pass) exactly as the streaming path alone does: the same result, message, file, date, log
// records and progress, and the package ends at the same entry.
TEST_P(WholeEntryTest, FailsTheSameWayOnBothInflatePaths) {
  const LieCase& c = GetParam();
  ZipEntry entry{"USERDIR/entry.txt", Text(c.size), c.deflate};
  entry.crcXor = c.crcXor;
  entry.compressedSizeDelta = c.compressedSizeDelta;
  if (c.compressedSizeDelta == INT64_MIN) {
    entry.compressedSizeDelta =
        -static_cast<int64_t>(quarix::testing::RawDeflate(entry.data).size());
  }
  entry.sizeDelta = c.sizeDelta;
  const std::string zip = MakeZip({entry, {"USERDIR/after.txt", "after"}});

  const Outcome whole = Extract(zip, true);
  const Outcome streamed = Extract(zip, false);
  // The small entry after it is taken in one piece too, when the package gets that far.
  EXPECT_EQ(whole.whole, (c.whole ? 1u : 0u) + (whole.afterWritten ? 1u : 0u));
  EXPECT_EQ(streamed.whole, 0u);
  EXPECT_EQ(whole.result, c.fails ? 1 : 0);
  // A read of data beyond the archive is reported as an unwritable file first; the streaming
  // path has always said so.
  const std::string last = c.fails ? "Failed to extract archive!\n" : "";
  EXPECT_TRUE(whole.printed.size() >= last.size() &&
              whole.printed.compare(whole.printed.size() - last.size(), last.size(), last) == 0)
      << whole.printed;
  EXPECT_EQ(whole.result, streamed.result);
  EXPECT_EQ(whole.printed, streamed.printed);
  EXPECT_EQ(whole.exists, streamed.exists);
  EXPECT_TRUE(whole.content == streamed.content)
      << whole.content.size() << " bytes against " << streamed.content.size();
  EXPECT_EQ(whole.dated, streamed.dated);
  EXPECT_EQ(whole.afterWritten, streamed.afterWritten);
  EXPECT_EQ(whole.log, streamed.log);
  EXPECT_EQ(whole.filesDone, streamed.filesDone);
  if (!c.fails) {
    EXPECT_TRUE(whole.content == entry.data);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeEntryTest, ::testing::ValuesIn(kLieCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarix
