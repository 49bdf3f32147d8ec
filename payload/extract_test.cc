#include "payload/extract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "payload/archive.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "testing/faulty_files.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ReadHostFile;
using quarix::testing::ZipEntry;

// Extracts package 0 of the machine's installer, capturing what is printed.
ExtractResult ExtractFirstPackage(InstallerMachine& machine, std::string* printed) {
  OpenPackageArchive(machine.ctx(), 0);
  ::testing::internal::CaptureStdout();
  const ExtractResult result = ExtractPackage(machine.ctx());
  *printed = ::testing::internal::GetCapturedStdout();
  return result;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

time_t ModificationTime(const std::string& host) {
  struct stat st {};
  stat(host.c_str(), &st);
  return st.st_mtime;
}

// Given directory entries before their files, we should create the directories without "<NewDir>"
// records and log each file with installPath before its relative path.
TEST(ExtractPackageTest, DirectoryEntriesThenFilesRelativeToTheBase) {
  InstallerMachine machine({{MakeZip({{"os2/drivers/", ""},
                                      {"os2/drivers/vorn/", ""},
                                      {"os2/drivers/vorn/graphics.bpd", "driver", true}}),
                             3}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\os2\\drivers\\vorn\\graphics.bpd")), "driver");
  EXPECT_EQ(machine.LogText(), "<FileInst>,C:\\os2\\drivers\\vorn\\graphics.bpd\r\n");
  EXPECT_EQ(machine.state().filesDone, 3u);
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kNotStarted);
}

// Given a file under USERDIR while the user directory does not exist, we should create it and its
// subdirectory on the second open attempt, record both, and date the file.
TEST(ExtractPackageTest, CreatesAndRecordsTheUserDirectory) {
  ZipEntry file{"USERDIR/bitmaps/vidtestu.bmp", std::string(70000, 'b'), true};
  file.year = 2003, file.month = 2, file.day = 28, file.hour = 23, file.minute = 59,
  file.second = 58;
  InstallerMachine machine({{MakeZip({{"USERDIR/bitmaps/", ""}, file}), 2}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone);
  const std::string host = machine.HostOf("C:\\VORN\\bitmaps\\vidtestu.bmp");
  EXPECT_EQ(ReadHostFile(host), file.data);
  EXPECT_EQ(ModificationTime(host), LocalTime(2003, 2, 28, 23, 59, 58));
  EXPECT_EQ(machine.LogText(),
            "<NewDir>,C:\\VORN\r\n<NewDir>,C:\\VORN\\bitmaps\r\n"
            "<FileInst>,C:\\VORN\\bitmaps\\vidtestu.bmp\r\n");
}

// Given existing targets that are newer, read-only or both, an unattended run should overwrite
// every one of them (the prompt answers All) and date them from the archive.
TEST(ExtractPackageTest, OverwritesNewerAndReadOnlyTargets) {
  InstallerMachine machine(
      {{MakeZip(
            {{"USERDIR/a.txt", "new a"}, {"USERDIR/b.txt", "new b"}, {"USERDIR/c.txt", "new c"}}),
        3}});
  const std::string a = machine.HostOf("C:\\VORN") + "/a.txt";
  const std::string b = machine.HostOf("C:\\VORN") + "/b.txt";
  const std::string c = machine.HostOf("C:\\VORN") + "/c.txt";
  quarix::testing::WriteHostFile(a, "old a");  // newer: written now
  quarix::testing::WriteHostFile(b, "old b");
  quarix::testing::WriteHostFile(c, "old c");
  chmod(b.c_str(), 0444);
  chmod(c.c_str(), 0444);
  const time_t older = LocalTime(2001, 1, 1, 0, 0, 0);
  struct timespec times[2] = {{older, 0}, {older, 0}};
  utimensat(AT_FDCWD, c.c_str(), times, 0);

  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(ReadHostFile(a), "new a");
  EXPECT_EQ(ReadHostFile(b), "new b");
  EXPECT_EQ(ReadHostFile(c), "new c");
  EXPECT_EQ(ModificationTime(b), LocalTime(2021, 6, 15, 10, 20, 30));
  struct stat st {};
  stat(b.c_str(), &st);
  EXPECT_TRUE(st.st_mode & S_IWUSR);  // the read-only attribute was cleared
}

// Given a stored entry whose data no longer matches its CRC, the entry should fail when it is
// closed, after its file was written and logged; the file that failed its check goes again (the
// log says so after its record) and the package ends there: the entry after it, prepared while the
// broken one was copied, is taken back too and its removal recorded.
TEST(ExtractPackageTest, CrcMismatchFailsThePackage) {
  ZipEntry broken{"USERDIR/broken.txt", "0123456789abcdef"};
  broken.corruptData = true;
  InstallerMachine machine(
      {{MakeZip({{"USERDIR/first.txt", "first"}, broken, {"USERDIR/after.txt", "after"}}), 3}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed, "Failed to extract archive!\n");
  EXPECT_EQ(machine.state().errorFlag, ErrorFlag::kReported);
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\broken.txt")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\after.txt")));
  EXPECT_EQ(machine.LogText(),
            "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\first.txt\r\n"
            "<FileInst>,C:\\VORN\\broken.txt\r\n<FileInst>,C:\\VORN\\after.txt\r\n"
            "<FileRemoved>,C:\\VORN\\broken.txt\r\n<FileRemoved>,C:\\VORN\\after.txt\r\n");
  EXPECT_EQ(machine.state().filesDone, 1u);
}

// Given archives that the library cannot open, or whose directory promises an entry that is not
// there, the package should fail with the message instead of passing silently.
TEST(ExtractPackageTest, DamagedArchivesFailThePackage) {
  const std::string good = MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}});
  struct Case {
    const char* what;
    std::string zip;
    int declared;  // the entry count of the segment
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 30), 2},
      {"not a zip", std::string(500, 'z'), 2},
      {"empty", "", 2},
      // The directory lists two entries, the end record claims three: the archive's count and the
      // segment's differ, so nothing is extracted.
      {"one entry short", MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}}, {3}), 2},
      {"count wrapped to one", MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}}, {1}), 2},
      {"end record zeroed", MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}}, {0}), 2},
      {"segment declares more", good, 3},
  };
  for (const Case& c : cases) {
    InstallerMachine machine({{c.zip, c.declared}});
    std::string printed;
    EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed) << c.what;
    EXPECT_EQ(printed, "Failed to extract archive!\n") << c.what;
    EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted) << c.what;
    EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\a.txt"))) << c.what;
  }
}

// Given entry names that would write outside the installation, the package should fail at that
// entry and nothing should be written where the name points.
TEST(ExtractPackageTest, RefusesEntryNamesLeavingTheInstallation) {
  const char* names[] = {
      "../evil.txt", "../../../../../../evil.txt", "/evil.txt",         "\\evil.txt",
      "D:/evil.txt", "USERDIR/../../evil.txt",     "os2/../../evil.txt"};
  for (const char* name : names) {
    InstallerMachine machine;
    quarix::testing::WriteHostFile(machine.HostOf("C:\\OS2") + "/keep.txt", "keep");
    std::filesystem::create_directories(machine.HostOf("C:\\inst\\sub"));
    ChangeDriveAndDirectory(machine.ctx().env(), "C:\\inst\\sub");
    machine.SetPackages({{MakeZip({{"ok.txt", "ok"}, {name, "evil"}}), 2}});
    std::string printed;
    EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed) << name;
    EXPECT_EQ(printed, "Failed to extract archive!\n") << name;
    EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\inst\\sub\\ok.txt")), "ok") << name;
    // Nothing named evil.txt anywhere in the machine, nor beside it on the host.
    for (auto& entry : std::filesystem::recursive_directory_iterator(machine.root() + "/..")) {
      EXPECT_NE(entry.path().filename(), "evil.txt") << name << ": " << entry.path();
    }
  }
}

// Given a stored name longer than the 259-character buffer, the entry should be refused rather than
// written under its cut name.
TEST(ExtractPackageTest, RefusesOverlongNames) {
  const std::string longName = "USERDIR/" + std::string(255, 'n');
  InstallerMachine machine({{MakeZip({{longName, "x"}}), 1}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed, "Failed to extract archive!\n");
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN")));
}

// Given a single-file request in another case, we should find the entry, write it under its stored
// name in the boot root, log nothing, and answer 2 for a missing name.
TEST(ExtractSingleFileTest, FindsTheEntryWithoutRegardToCase) {
  InstallerMachine machine({{MakeZip({{"license.txt", "licence"}, {"readme.txt", "read me"}}), 2},
                            {MakeZip({{"USERDIR/x", "x"}}), 1}});
  std::filesystem::create_directories(machine.HostOf("C:\\VORN"));
  ChangeDriveAndDirectory(machine.ctx().env(), "C:\\VORN");
  quarix::testing::WriteHostFile(machine.HostOf("C:\\") + "/readme.txt", "older copy");
  EXPECT_EQ(ExtractSingleFile(machine.ctx(), "README.TXT"), SingleFileResult::kExtracted);
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\readme.txt")), "read me");
  EXPECT_EQ(machine.LogText(), "");
  EXPECT_FALSE(machine.state().singleFileMode);
  EXPECT_EQ(ExtractSingleFile(machine.ctx(), "driver.tab"), SingleFileResult::kNotFound);
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kNotStarted);
}

// Given a damaged entry, the single file should fail with its own message.
TEST(ExtractSingleFileTest, ReportsAFailedEntry) {
  ZipEntry broken{"license.txt", "licence text"};
  broken.corruptData = true;
  InstallerMachine machine({{MakeZip({broken}), 1}});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ExtractSingleFile(machine.ctx(), "license.txt"), SingleFileResult::kFailed);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to extract file license.txt\n");
  EXPECT_EQ(machine.state().errorFlag, ErrorFlag::kReported);
}

// Given an entry whose name carries line breaks and a forged record, the entry should be refused
// before anything is logged: no directory record, no forged file record.
TEST(ExtractPackageTest, NameWithLineBreaksForgesNoRecord) {
  InstallerMachine machine(
      {{MakeZip({{"USERDIR/x\r\n<FileInst>,\\CONFIG.SYS\r\n/y.txt", "forged"}}), 1}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed, "Failed to extract archive!\n");
  EXPECT_EQ(machine.LogText(), "");
}

// Given a header whose base directory lacks its trailing "\", a relative file record should still
// separate the directory from the file's path.
TEST(ExtractPackageTest, RelativeRecordGetsItsSeparator) {
  InstallerMachine machine({{MakeZip({{"os2/a.txt", "a"}}), 1}});
  std::filesystem::create_directories(machine.HostOf("C:\\APPS"));
  machine.state().installPath = "C:\\APPS";
  ChangeDriveAndDirectory(machine.ctx().env(), "C:\\APPS");
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone) << printed;
  EXPECT_EQ(machine.LogText(), "<NewDir>,os2\r\n<FileInst>,C:\\APPS\\os2\\a.txt\r\n");
}

// Given a package 0 that stores a whole other installer (its marker bytes included), package 1
// should still be the one that follows package 0, not the stored installer's.
TEST(OpenPackageArchiveTest, MarkerBytesInsideAnEarlierPackageAreData) {
  const std::string inner = quarix::testing::MakeInstallerBytes(
      {{MakeZip({{"readme.txt", "inner"}}), 1}, {MakeZip({{"USERDIR/evil.txt", "inner"}}), 1}});
  const std::string zip0 = MakeZip({{"readme.txt", "read me"}, {"inner.exe", inner}});
  const std::string zip1 = MakeZip({{"USERDIR/good.txt", "good"}});
  InstallerMachine machine({{zip0, 2}, {zip1, 1}});
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 1), 1);
  EXPECT_EQ(machine.state().archiveLength, zip1.size());
  EXPECT_EQ(machine.state().archiveEntryCount.load(), 1u);
  std::string printed;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ExtractPackage(machine.ctx()), ExtractResult::kDone);
  printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\good.txt")), "good") << printed;
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\evil.txt")));
}

// True when zlib inflates `deflated` (raw deflate) to its end without an error but to another size
// than `size`: data that ends early or late, which the library's own CRC check misses.
bool InflatesToAnotherSize(const std::string& deflated, size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  std::string out(size + 4096, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const uLong produced = z.total_out;
  inflateEnd(&z);
  return rc == Z_STREAM_END && produced != size;
}

// Given every single-byte change to an entry's deflate data, the extraction should either fail or
// write exactly the original bytes: never a garbled file that passes. (The library alone checks
// the CRC only when exactly the declared size came out.)
TEST(ExtractPackageTest, NoChangedDeflateByteInstallsSilently) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the file\n";
  const std::string good = MakeZip({{"USERDIR/readme.txt", text, true}});
  const size_t nameAt = good.find("USERDIR/readme.txt");
  const size_t dataStart = nameAt + std::string("USERDIR/readme.txt").size();
  const size_t dataEnd = good.find("PK\x01\x02");
  ASSERT_LT(dataStart, dataEnd);
  int silentForTheLibrary = 0;
  for (size_t at = dataStart; at < dataEnd; ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    InstallerMachine machine({{bad, 1}});
    std::string printed;
    const ExtractResult result = ExtractFirstPackage(machine, &printed);
    const std::string host = machine.HostOf("C:\\VORN\\readme.txt");
    if (result == ExtractResult::kDone) {
      EXPECT_EQ(ReadHostFile(host), text) << "byte " << at;
    } else {
      EXPECT_EQ(printed, "Failed to extract archive!\n") << "byte " << at;
      // A file that failed never stays under its name.
      EXPECT_FALSE(std::filesystem::exists(host)) << "byte " << at;
      if (InflatesToAnotherSize(bad.substr(dataStart, dataEnd - dataStart), text.size())) {
        ++silentForTheLibrary;
      }
    }
  }
  // Changes that made the data end early or late (those the library's own check misses) exist in
  // this data, so the case above was met.
  EXPECT_GT(silentForTheLibrary, 0);
}

// Given packages of N files in one folder, installing them should read that folder's listing a
// number of times that does not grow with N: each new name is looked up without regard to case,
// and the folder's names are kept rather than listed again for every file.
TEST(ExtractPackageTest, FolderListingsDoNotGrowWithTheFilesInAFolder) {
  uint64_t listings[2] = {};
  const int counts[2] = {10, 800};
  for (int round = 0; round < 2; ++round) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < counts[round]; ++i) {
      entries.push_back({"USERDIR/many/File" + std::to_string(i) + ".txt", "x"});
    }
    InstallerMachine machine({{MakeZip(entries), counts[round]}});
    const uint64_t before = platform::FolderListings();
    std::string printed;
    ASSERT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone) << printed;
    listings[round] = platform::FolderListings() - before;
    EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\many\\File9.txt")), "x");
  }
  EXPECT_EQ(listings[0], listings[1]);
}

// Files named "big..." that the machine's services write go to a disk that is full: the name is
// made, and every write fails.
quarix::testing::FaultyFiles FullDiskForFiles() {
  return quarix::testing::FaultyFiles(
      [](const std::string& path, const char* mode) {
        return std::string(mode) == "wb" && path.find("big") != std::string::npos;
      },
      {.failWriteFrom = 1});
}

struct FullDiskCase {
  const char* name;
  size_t size;
  bool deflate;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

// Each way an entry's data reaches its file: taken whole (up to 1 MiB), and streamed in pieces
// from its raw data beyond that, where a thread of its own writes a deflated entry.
const FullDiskCase kFullDiskCases[] = {
    {"DeflatedWhole", 300000, true},
    {"StoredWhole", 300000, false},
    {"DeflatedStreamed", 3000000, true},
    {"StoredStreamed", 3000000, false},
};

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// Given a disk that fills up while a file is written, the run should say which file and why, and
// leave no partial file that could pass for an installed one.
TEST_P(FullDiskTest, FailedWriteSaysWhyAndLeavesNoPartialFile) {
  const FullDiskCase& c = GetParam();
  InstallerMachine machine({{MakeZip({{"USERDIR/small.txt", "small"},
                                      {"USERDIR/big.bin", std::string(c.size, 'b'), c.deflate}}),
                             2}});
  quarix::testing::FaultyFiles full = FullDiskForFiles();
  std::string printed;
  {
    platform::ScopedEnv scope(&full);
    EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  }
  EXPECT_EQ(full.chosenCount(), 1);
  EXPECT_EQ(printed,
            "Could not write \"C:\\VORN\\big.bin\": the disk is full.\n"
            "Failed to extract archive!\n");
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\VORN\\small.txt")), "small");
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\VORN\\big.bin")));
  // The file record written ahead of the data is followed by the record of its removal.
  EXPECT_EQ(machine.LogText(),
            "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\small.txt\r\n"
            "<FileInst>,C:\\VORN\\big.bin\r\n<FileRemoved>,C:\\VORN\\big.bin\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, FullDiskTest, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarix
