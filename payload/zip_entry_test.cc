#include "payload/zip_entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "payload/raw_stream.h"
#include "payload/whole_entry.h"
#include "testing/faulty_files.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ReadHostFile;
using quarix::testing::ZipEntry;

namespace fs = std::filesystem;

// Extracts package 0 of the machine's installer, capturing what is printed.
ExtractResult ExtractFirstPackage(InstallerMachine& machine, std::string* printed) {
  OpenPackageArchive(machine.ctx(), 0);
  ::testing::internal::CaptureStdout();
  const ExtractResult result = ExtractPackage(machine.ctx());
  *printed = ::testing::internal::GetCapturedStdout();
  return result;
}

// Every file and folder below a host folder, as paths relative to it.
std::set<std::string> Below(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.insert(fs::relative(entry.path(), folder).string());
  }
  return paths;
}

struct NameCase {
  const char* what;
  std::string local;    // the local header's name
  std::string central;  // the central directory's name
  bool deflate;
};

// A good entry, the damaged one, and one after it that the failed package never reaches.
const NameCase kNameCases[] = {
    {"changed byte in the central name", "USERDIR/vxoption.exe", "USERDIR/vxopt\x96on.exe", true},
    {"changed byte in the local name", "USERDIR/vxopt\x96on.exe", "USERDIR/vxoption.exe", false},
    {"names that differ in case only", "USERDIR/VXOPTION.EXE", "USERDIR/vxoption.exe", true},
    {"NUL in the central name", "USERDIR/vxoption.exe", std::string("USERDIR/vxopt\0on.exe", 20),
     true},
    {"NUL in the local name", std::string("USERDIR/vxopt\0on.exe", 20), "USERDIR/vxoption.exe",
     false},
    // Read as a C string, the name would be "USERDIR/": a folder, skipped without a word.
    {"NUL after the folder in both names", std::string("USERDIR/\0xoption.exe", 20),
     std::string("USERDIR/\0xoption.exe", 20), true},
    {"NUL first in both names", std::string("\0SERDIR/vxoption.exe", 20),
     std::string("\0SERDIR/vxoption.exe", 20), false},
    {"control character in both names", "USERDIR/vx\x01option.exe", "USERDIR/vx\x01option.exe",
     true},
    {"escape in the central name", "USERDIR/vxoption.exe", "USERDIR/vx\x1boption.exe", true},
    {"DEL in the local name", "USERDIR/vx\x7foption.exe", "USERDIR/vxoption.exe", false},
    {"line break forging a record in both names", "USERDIR/a\r\n<FileInst>,C:\\CONFIG.SYS",
     "USERDIR/a\r\n<FileInst>,C:\\CONFIG.SYS", true},
    {"folder entries whose names differ", "USERDIR/bitmaps/", "USERDIR/bitmapz/", false},
};

// Given an entry whose central and local names differ, or hold a NUL or another control character,
// the package should fail at that entry ("Failed to extract archive!"), install nothing under
// either name, and record nothing for it.
TEST(ArchiveEntryTest, NamesThatDoNotAgreeFailTheEntry) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    ZipEntry damaged{c.local, "option utility", c.deflate};
    damaged.centralName = c.central;
    InstallerMachine machine(
        {{MakeZip({{"USERDIR/first.txt", "first"}, damaged, {"USERDIR/after.txt", "after"}}), 3}});
    std::set<std::string> expected = Below(machine.HostOf("C:\\"));
    expected.insert({"VORN", "VORN/first.txt"});
    std::string printed;
    EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
    EXPECT_EQ(printed, "Failed to extract archive!\n");
    EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
    EXPECT_EQ(Below(machine.HostOf("C:\\")), expected);
    EXPECT_EQ(machine.LogText(), "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\first.txt\r\n");
  }
}

// Given entries written in ZIP64 form (their sizes and offset in ZIP64 extra fields, the 32-bit
// fields 0xFFFFFFFF), each way an entry's data comes out should install it whole: taken whole,
// streamed from its raw data, deflated or stored.
TEST(ArchiveEntryTest, Zip64EntriesInstallOnEveryPath) {
  std::string noise(3500000, '\0');
  uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  std::vector<ZipEntry> entries = {
      {"USERDIR/whole-deflated.txt", std::string(60000, 'w'), true},
      {"USERDIR/whole-stored.txt", std::string(60000, 's'), false},
      {"USERDIR/raw-deflated.bin", noise, true},
      {"USERDIR/raw-stored.bin", noise, false},
  };
  for (ZipEntry& entry : entries) entry.zip64 = true;
  InstallerMachine machine({{MakeZip(entries), 4}});
  const uint64_t whole = WholeEntriesInflated();
  const uint64_t raw = RawStreamedEntries();
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kDone) << printed;
  EXPECT_EQ(WholeEntriesInflated() - whole, 2u);
  EXPECT_EQ(RawStreamedEntries() - raw, 2u);
  for (const ZipEntry& entry : entries) {
    const std::string host = machine.HostOf("C:\\VORN\\" + entry.name.substr(8));
    EXPECT_TRUE(ReadHostFile(host) == entry.data) << entry.name;
  }
}

// Given a ZIP64 entry whose extra field lacks values its header marks, the entry should fail
// rather than be read with a size of 0xFFFFFFFF.
TEST(ArchiveEntryTest, ShortZip64FieldFailsTheEntry) {
  ZipEntry entry{"USERDIR/short.txt", "short field", true};
  entry.zip64 = true;
  entry.zip64ShortField = true;
  InstallerMachine machine({{MakeZip({entry}), 1}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed, "Failed to extract archive!\n");
  EXPECT_FALSE(fs::exists(machine.HostOf("C:\\VORN\\short.txt")));
  EXPECT_EQ(machine.LogText(), "");
}

// The offset of the extra-field length in an entry's local header.
constexpr size_t kLocalExtraLength = 28;

// Given a local header whose extra-field length runs past the end of the package, the run should
// say that the archive could not be read (not that a file could not be written), and write and
// record nothing for the entry.
TEST(ArchiveEntryTest, ReadPastThePackageIsAReadFailure) {
  std::string zip = MakeZip({{"USERDIR/a.txt", "a text"}});
  zip[kLocalExtraLength] = '\xf0';
  zip[kLocalExtraLength + 1] = '\xff';
  InstallerMachine machine({{zip, 1}});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed,
            "Could not read \"C:\\VORN\\a.txt\" from the installer: the package ends before it.\n"
            "Failed to extract archive!\n");
  EXPECT_FALSE(fs::exists(machine.HostOf("C:\\VORN\\a.txt")));
  EXPECT_EQ(machine.LogText(), "");
}

// Given stored data that the archive declares longer than it is, with the fast paths on or off, the
// read that runs past the package should be reported as such, and the partial file should be
// deleted and the deletion recorded after its file record.
TEST(ArchiveEntryTest, DataCutShortIsDeletedAndRecordedAsRemoved) {
  for (const bool fastPaths : {true, false}) {
    SCOPED_TRACE(fastPaths ? "fast paths" : "minizip's stream");
    ZipEntry cut{"USERDIR/cut.bin", std::string(300000, 'c'), false};
    cut.compressedSizeDelta = 500000;
    cut.sizeDelta = 500000;
    InstallerMachine machine({{MakeZip({cut}), 1}});
    SetWholeEntriesEnabled(fastPaths);
    SetRawStreamingEnabled(fastPaths);
    std::string printed;
    const ExtractResult result = ExtractFirstPackage(machine, &printed);
    SetWholeEntriesEnabled(true);
    SetRawStreamingEnabled(true);
    EXPECT_EQ(result, ExtractResult::kFailed);
    EXPECT_EQ(printed,
              "Could not read \"C:\\VORN\\cut.bin\" from the installer: the package ends before "
              "it.\nFailed to extract archive!\n");
    EXPECT_FALSE(fs::exists(machine.HostOf("C:\\VORN\\cut.bin")));
    EXPECT_EQ(machine.LogText(),
              "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\cut.bin\r\n"
              "<FileRemoved>,C:\\VORN\\cut.bin\r\n");
  }
}

// Given an installer file that cannot be read in the middle of an entry's data, the run should name
// the file and the read error's code, and delete the partial file with its removal recorded.
TEST(ArchiveEntryTest, ReadErrorOfTheInstallerFileNamesItsCode) {
  ZipEntry big{"USERDIR/big.bin", std::string(3000000, 'b'), false};
  InstallerMachine machine({{MakeZip({big}), 1}});
  // Reads of the bytes [2000000, 2100000) fail as a failing disk's would.
  platform::File exe;
  ASSERT_EQ(platform::OpenHostFile(machine.exePath(), "rb", &exe), platform::NO_ERROR);
  machine.state().exeFile = quarix::testing::WithFaults(
      std::move(exe),
      {.readFailFrom = 2000000, .readFailTo = 2100000, .readError = platform::FromErrno(EIO)});
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  // EIO is the system's "drive not ready", 21.
  EXPECT_EQ(printed,
            "Could not read \"C:\\VORN\\big.bin\" from the installer: error 21.\n"
            "Failed to extract archive!\n");
  EXPECT_FALSE(fs::exists(machine.HostOf("C:\\VORN\\big.bin")));
  EXPECT_EQ(machine.LogText(),
            "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\big.bin\r\n"
            "<FileRemoved>,C:\\VORN\\big.bin\r\n");
}

// Given a target that cannot be opened for writing (a folder stands at its path), the run should
// name the file and the cause, and leave no file recorded: each try is recorded before it and
// taken back at once (the folder on its way is recorded, as every folder of a path the extraction
// makes is).
TEST(ArchiveEntryTest, TargetThatCannotBeOpenedIsNamed) {
  InstallerMachine machine({{MakeZip({{"USERDIR/a.txt", "a text"}}), 1}});
  fs::create_directories(machine.HostOf("C:\\VORN") + "/a.txt");
  std::string printed;
  EXPECT_EQ(ExtractFirstPackage(machine, &printed), ExtractResult::kFailed);
  EXPECT_EQ(printed,
            "Could not write \"C:\\VORN\\a.txt\": error 5.\n"
            "Failed to extract archive!\n");
  EXPECT_TRUE(fs::is_directory(machine.HostOf("C:\\VORN") + "/a.txt"));
  EXPECT_EQ(machine.LogText(),
            "<FileInst>,C:\\VORN\\a.txt\r\n<FileRemoved>,C:\\VORN\\a.txt\r\n"
            "<FileInst>,C:\\VORN\\a.txt\r\n<NewDir>,C:\\VORN\r\n<FileRemoved>,C:\\VORN\\a.txt\r\n");
}

}  // namespace
}  // namespace quarix
