#include "payload/whole_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/install_context.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "payload/raw_stream.h"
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
  ExtractResult result = ExtractResult::kFailed;
  std::string printed;
  bool exists = false;
  std::string content;
  bool dated = false;  // the file carries the entry's date
  bool afterWritten = false;
  std::string log;
  unsigned filesDone = 0;
  uint64_t whole = 0;  // entries that came out whole
  uint64_t raw = 0;    // entries decided by the raw stream
};

// Extracts with the fast paths (whole entries, raw streaming) on, or with both off: minizip's
// streaming alone, the behaviour the fast paths must keep.
Outcome Extract(const std::string& zip, bool fastPaths) {
  InstallerMachine machine({{zip, 2}});
  SetWholeEntriesEnabled(fastPaths);
  SetRawStreamingEnabled(fastPaths);
  OpenPackageArchive(machine.ctx(), 0);
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  const uint64_t before = WholeEntriesInflated();
  const uint64_t rawBefore = RawStreamedEntries();
  outcome.result = ExtractPackage(machine.ctx());
  outcome.whole = WholeEntriesInflated() - before;
  outcome.raw = RawStreamedEntries() - rawBefore;
  outcome.printed = ::testing::internal::GetCapturedStdout();
  SetWholeEntriesEnabled(true);
  SetRawStreamingEnabled(true);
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
  outcome.filesDone = machine.state().filesDone;
  return outcome;
}

// The log without the records of the entry after the one under test when it was taken back: the
// fast paths copy an entry while the next one is prepared (logged, then removed again when the one
// before it fails), where minizip's stream, copied at once, ends the package before the next.
std::string WithoutTakenBack(const std::string& log) {
  const std::string written = "<FileInst>,C:\\VORN\\after.txt\r\n";
  const std::string removed = "<FileRemoved>,C:\\VORN\\after.txt\r\n";
  const size_t at = log.find(written);
  const size_t gone = log.find(removed);
  if (at == std::string::npos || gone == std::string::npos) return log;
  std::string rest = log;
  rest.erase(gone, removed.size());
  rest.erase(at, written.size());
  return rest;
}

// The fast paths leave what minizip's streaming alone leaves.
void ExpectSameOutcome(const Outcome& fast, const Outcome& reference) {
  EXPECT_EQ(fast.result, reference.result);
  EXPECT_EQ(fast.printed, reference.printed);
  EXPECT_EQ(fast.exists, reference.exists);
  EXPECT_TRUE(fast.content == reference.content)
      << fast.content.size() << " bytes against " << reference.content.size();
  EXPECT_EQ(fast.dated, reference.dated);
  EXPECT_EQ(fast.afterWritten, reference.afterWritten);
  EXPECT_EQ(WithoutTakenBack(fast.log), reference.log);
  EXPECT_EQ(fast.filesDone, reference.filesDone);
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
  // The small entry after it is taken in one piece too, when the package gets that far; it may be
  // while the entry is copied, and then taken back when the entry fails.
  const uint64_t entryWhole = c.whole ? 1u : 0u;
  EXPECT_GE(whole.whole, entryWhole + (whole.afterWritten ? 1u : 0u));
  EXPECT_LE(whole.whole, entryWhole + 1u);
  EXPECT_EQ(streamed.whole, 0u);
  EXPECT_EQ(streamed.raw, 0u);
  EXPECT_EQ(whole.result, c.fails ? ExtractResult::kFailed : ExtractResult::kDone);
  // A read of data beyond the archive is reported as an unwritable file first; the streaming
  // path has always said so.
  const std::string last = c.fails ? "Failed to extract archive!\n" : "";
  EXPECT_TRUE(whole.printed.size() >= last.size() &&
              whole.printed.compare(whole.printed.size() - last.size(), last.size(), last) == 0)
      << whole.printed;
  ExpectSameOutcome(whole, streamed);
  if (!c.fails) {
    EXPECT_TRUE(whole.content == entry.data);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeEntryTest, ::testing::ValuesIn(kLieCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `size` bytes that do not deflate: the deflate data is about as large as they are, so that it
// spans several of the raw stream's input pieces.
std::string Noise(size_t size) {
  std::string noise(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return noise;
}

struct LargeCase {
  const char* name;
  bool deflate;  // else stored
  bool noise;    // else text
  size_t size;   // of the entry's real data
  uint32_t crcXor;
  int64_t compressedSizeDelta;
  int64_t sizeDelta;
  uint8_t corrupt;  // the bits flipped in one byte of the stored data
  bool fails;
  // The raw stream decides the entry (else minizip streams it again from the start): every stored
  // entry whose data lies inside the archive, and intact deflated ones.
  bool raw;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

constexpr int64_t kMiB = 1 << 20;

// Entries beyond the whole-entry bound: 1.5 MB of text deflates to one input piece of the raw
// stream, 3.5 MB of noise to four, and both come out in more than one output piece.
const LargeCase kLargeCases[] = {
    {"Intact", true, false, 1500000, 0, 0, 0, 0, false, true},
    {"IntactNoise", true, true, 3500000, 0, 0, 0, 0, false, true},
    {"OutputEndsAtAPieceBoundary", true, true, 2 * kMiB, 0, 0, 0, 0, false, true},
    {"WrongCrc", true, false, 1500000, 0x00010000, 0, 0, 0, true, false},
    {"WrongCrcNoise", true, true, 3500000, 0x00000001, 0, 0, 0, true, false},
    {"SizeTooSmall", true, false, 1500000, 0, 0, -100, 0, true, false},
    {"SizeOneByteShort", true, true, 3500000, 0, 0, -1, 0, true, false},
    {"SizeAtAPieceBoundary", true, true, 3500000, 0, 0, 2 * kMiB - 3500000, 0, true, false},
    {"SizeTooLarge", true, false, 1500000, 0, 0, 100, 0, true, false},
    {"SizeTooLargeNoise", true, true, 3500000, 0, 0, 3 * kMiB, 0, true, false},
    {"SizeZero", true, true, 3500000, 0, 0, -3500000, 0, true, false},
    {"CompressedSizeTooSmall", true, false, 1500000, 0, -50, 0, 0, true, false},
    {"CompressedSizeTooSmallNoise", true, true, 3500000, 0, -1500000, 0, 0, true, false},
    {"CompressedSizeTooLarge", true, false, 1500000, 0, 20, 0, 0, false, true},
    {"CompressedSizeBeyondTheArchive", true, false, 1500000, 0, 500000, 0, 0, true, false},
    {"CompressedSizeBeyondTheArchiveNoise", true, true, 3500000, 0, 9 * kMiB, 0, 0, true, false},
    // A flipped bit that decodes into other data, and one that zlib finds invalid.
    {"CorruptDeflateData", true, false, 1500000, 0, 0, 0, 0x01, true, false},
    {"InvalidDistanceCode", true, false, 1500000, 0, 0, 0, 0x20, true, false},
    {"CorruptNoise", true, true, 3500000, 0, 0, 0, 0x01, true, false},
    {"StoredIntact", false, true, 3500000, 0, 0, 0, 0, false, true},
    {"StoredWrongCrc", false, true, 3500000, 0x00010000, 0, 0, 0, true, true},
    {"StoredSizeTooSmall", false, true, 3500000, 0, 0, -100, 0, true, true},
    {"StoredSizeOneByteShort", false, false, 1500000, 0, 0, -1, 0, true, true},
    {"StoredSizeTooLarge", false, true, 3500000, 0, 0, 100, 0, true, true},
    {"StoredCompressedSizeTooSmall", false, true, 3500000, 0, -50, 0, 0, true, true},
    {"StoredCompressedSizeTooLarge", false, true, 3500000, 0, 20, 0, 0, false, true},
    {"StoredCompressedSizeBeyondTheArchive", false, true, 3500000, 0, 500000, 0, 0, true, false},
    {"StoredCorrupt", false, true, 3500000, 0, 0, 0, 0x01, true, true},
};

class RawStreamTest : public ::testing::TestWithParam<LargeCase> {};

// Given an entry beyond the whole-entry bound, intact or with data or declared values that lie,
// streaming it from its raw data should leave exactly what minizip's streaming alone leaves, and
// the raw stream should decide every entry whose data holds no fault before the declared end.
TEST_P(RawStreamTest, FailsTheSameWayAsTheMinizipStream) {
  const LargeCase& c = GetParam();
  ZipEntry entry{"USERDIR/entry.txt", c.noise ? Noise(c.size) : Text(c.size), c.deflate};
  entry.crcXor = c.crcXor;
  entry.compressedSizeDelta = c.compressedSizeDelta;
  entry.sizeDelta = c.sizeDelta;
  entry.corruptData = c.corrupt != 0;
  entry.corruptMask = c.corrupt;
  const std::string zip = MakeZip({entry, {"USERDIR/after.txt", "after"}});

  const Outcome fast = Extract(zip, true);
  const Outcome streamed = Extract(zip, false);
  EXPECT_EQ(fast.raw, c.raw ? 1u : 0u);
  // Only the small entry after it can be taken whole: when it was written, and perhaps while the
  // entry was copied before it failed.
  EXPECT_LE(fast.whole, 1u);
  if (fast.afterWritten) {
    EXPECT_EQ(fast.whole, 1u);
  }
  EXPECT_EQ(streamed.raw + streamed.whole, 0u);
  EXPECT_EQ(fast.result, c.fails ? ExtractResult::kFailed : ExtractResult::kDone) << fast.printed;
  ExpectSameOutcome(fast, streamed);
  if (!c.fails) {
    EXPECT_TRUE(fast.content == entry.data);
  } else {
    // Failed, also where the data came out whole, was dated and logged and only then found wrong:
    // the file never stays under its name, and the log says it went.
    EXPECT_FALSE(fast.exists);
    if (fast.log.find("<FileInst>,C:\\VORN\\entry.txt\r\n") != std::string::npos) {
      EXPECT_NE(fast.log.find("<FileRemoved>,C:\\VORN\\entry.txt\r\n"), std::string::npos)
          << fast.log;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RawStreamTest, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarix
