#include "actions/cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::WriteHostFile;

struct CleanupCase {
  const char* name;
  std::string log;
  std::vector<std::string> deleted;  // files under C: expected gone
  std::vector<std::string> kept;     // files under C: expected still there
  uint32_t filesDoneAfter;           // filesDone starts at 3
  uint32_t removed;                  // what the clean-up says it deleted
};

void PrintTo(const CleanupCase& c, std::ostream* os) { *os << c.name; }

const char kHead[] = "[Marowin VORN Graphics]\r\n<Version>,3.0\r\n<Start>\r\n";

const CleanupCase kCases[] = {
    {"OnlyLatestSectionUpToEnd",
     std::string(kHead) + "<FileInst>,C:\\VORN\\old.txt\r\n<End>\r\n" +
         "[Other Product]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\VORN\\other.txt\r\n"
         "<End>\r\n" +
         kHead +
         "<NewDir>,C:\\VORN\\sub\r\n<FileInst>,C:\\VORN\\sub\\new.txt\r\n<Removed>\r\n<End>\r\n" +
         "<FileInst>,C:\\VORN\\later.txt\r\n",
     {"VORN/sub/new.txt"},
     {"VORN/old.txt", "VORN/other.txt", "VORN/later.txt"},
     2,
     1},
    {"PathWithCommaAndRecordWithoutComma",
     std::string(kHead) + "<FileInst>,C:\\VORN\\a,b.txt\r\n<FileInst>\r\n"
                          "<FileInst>,C:\\VORN\\c.txt\n",
     {"VORN/a,b.txt", "VORN/c.txt"},
     {"VORN/a"},
     1,
     2},
    {"VersionFoundBySubstring",
     "[Marowin VORN Graphics Pro]\r\n<Version>,3.0.1\r\n<Start>\r\n<FileInst>,C:\\VORN\\p.txt\r\n",
     {"VORN/p.txt"},
     {},
     2,
     1},
    {"OtherVersionIsNotTouched",
     "[Marowin VORN Graphics]\r\n<Version>,2.5\r\n<FileInst>,C:\\VORN\\v.txt\r\n",
     {},
     {"VORN/v.txt"},
     3,
     0},
    {"VersionMustFollowTheHeaderLine",
     "[Marowin VORN Graphics]\r\n[Marowin VORN Graphics]\r\n<Version>,3.0\r\n"
     "<FileInst>,C:\\VORN\\x.txt\r\n",
     {},
     {"VORN/x.txt"},
     3,
     0},
    {"MissingFileStillCountsDown",
     std::string(kHead) + "<FileInst>,C:\\VORN\\gone.txt\r\n<FileInst>,C:\\VORN\\here.txt\r\n",
     {"VORN/here.txt"},
     {},
     1,
     1},
    // The run deleted b.bin itself after its data failed: what lies at that path now is not the
    // installation's, and it was never counted.
    {"FileRemovedByTheRunIsPassedOver",
     std::string(kHead) + "<FileInst>,C:\\VORN\\a.txt\r\n<FileInst>,C:\\VORN\\b.bin\r\n"
                          "<FileRemoved>,C:\\VORN\\b.bin\r\n<FileInst>,C:\\VORN\\c.txt\r\n",
     {"VORN/a.txt", "VORN/c.txt"},
     {"VORN/b.bin"},
     1,
     2},
    {"HeaderLineAtEndOfFile",
     std::string(kHead) + "<FileInst>,C:\\VORN\\h.txt\r\n[Marowin VORN Graphics]",
     {"VORN/h.txt"},
     {},
     2,
     1},
};

class RemoveInstalledFilesTable : public ::testing::TestWithParam<CleanupCase> {};

// Given a log and the files it records, the clean-up should delete exactly the files of the latest
// section of this product and version, stepping the progress back once per record.
TEST_P(RemoveInstalledFilesTable, DeletesLatestSection) {
  const CleanupCase& c = GetParam();
  LoggedMachine machine;
  machine.state().header.productName = "Marowin VORN Graphics";
  machine.state().header.version = "3.0";
  WriteHostFile(machine.DriveC("OS2/INSTALL/QUARIX.LOG"), c.log);
  for (const auto& f : c.deleted) WriteHostFile(machine.DriveC(f), "x");
  for (const auto& f : c.kept) WriteHostFile(machine.DriveC(f), "x");
  std::filesystem::create_directories(machine.DriveC("VORN/sub"));
  machine.state().filesDone = 3;

  // The user side notes filesDone at each report, as the progress page would.
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scope(machine.ctx(), &ui);
  const CleanupResult result = RemoveInstalledFiles(machine.ctx());

  EXPECT_TRUE(machine.state().cleanupDone);
  EXPECT_EQ(result.removed, c.removed);
  EXPECT_EQ(result.left, 0u);  // a file already gone is not one left behind
  for (const auto& f : c.deleted) EXPECT_FALSE(std::filesystem::exists(machine.DriveC(f))) << f;
  for (const auto& f : c.kept) EXPECT_TRUE(std::filesystem::exists(machine.DriveC(f))) << f;
  EXPECT_TRUE(std::filesystem::is_directory(machine.DriveC("VORN/sub")));  // "<NewDir>" stays
  EXPECT_EQ(machine.state().filesDone.load(), c.filesDoneAfter);
  std::vector<uint32_t> steps;
  for (uint32_t n = 2; n >= c.filesDoneAfter && n < 3; --n) steps.push_back(n);
  EXPECT_EQ(ui.progress(), steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveInstalledFilesTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveInstalledFiles, WithoutLogOnlyMarksCleanupDone) {
  LoggedMachine machine;
  machine.state().header.productName = "Marowin VORN Graphics";
  machine.state().header.version = "3.0";
  const CleanupResult result = RemoveInstalledFiles(machine.ctx());
  EXPECT_TRUE(machine.state().cleanupDone);
  EXPECT_EQ(result.removed + result.left, 0u);
}

// The progress count never goes below zero, even when the log records more files than were counted.
TEST(RemoveInstalledFiles, ProgressStopsAtZero) {
  LoggedMachine machine;
  machine.state().header.productName = "P";
  machine.state().header.version = "1";
  WriteHostFile(machine.DriveC("OS2/INSTALL/QUARIX.LOG"),
                "[P]\r\n<Version>,1\r\n<FileInst>,C:\\a\r\n<FileInst>,C:\\b\r\n");
  machine.state().filesDone = 1;
  static_cast<void>(RemoveInstalledFiles(machine.ctx()));
  EXPECT_EQ(machine.state().filesDone.load(), 0u);
}

// Given a section whose last record was cut by a failed write, the clean-up deletes the files of
// the whole records and leaves the one the cut record may only seem to name.
TEST(RemoveInstalledFiles, CutLastRecordIsPassedOver) {
  LoggedMachine machine;
  machine.state().header.productName = "P";
  machine.state().header.version = "1";
  WriteHostFile(machine.DriveC("OS2/INSTALL/QUARIX.LOG"),
                "[P]\r\n<Version>,1\r\n<FileInst>,C:\\whole.txt\r\n<FileInst>,C:\\cut");
  WriteHostFile(machine.DriveC("whole.txt"), "x");
  WriteHostFile(machine.DriveC("cut"), "not ours");
  const CleanupResult result = RemoveInstalledFiles(machine.ctx());
  EXPECT_EQ(result.removed, 1u);
  EXPECT_EQ(result.left, 0u);
  EXPECT_FALSE(std::filesystem::exists(machine.DriveC("whole.txt")));
  EXPECT_TRUE(std::filesystem::exists(machine.DriveC("cut")));
}

// Given a recorded file that cannot be deleted (read-only), the clean-up should delete the others,
// keep going, and count the one it left, so that nobody is told the files were removed.
TEST(RemoveInstalledFiles, FileThatCannotBeDeletedIsCounted) {
  LoggedMachine machine;
  machine.state().header.productName = "P";
  machine.state().header.version = "1";
  WriteHostFile(machine.DriveC("OS2/INSTALL/QUARIX.LOG"),
                "[P]\r\n<Version>,1\r\n<FileInst>,C:\\a.txt\r\n<FileInst>,C:\\locked.txt\r\n"
                "<FileInst>,C:\\b.txt\r\n<End>\r\n");
  for (const char* name : {"a.txt", "locked.txt", "b.txt"}) {
    WriteHostFile(machine.DriveC(name), "x");
  }
  std::filesystem::permissions(machine.DriveC("locked.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const CleanupResult result = RemoveInstalledFiles(machine.ctx());
  EXPECT_EQ(result.removed, 2u);
  EXPECT_EQ(result.left, 1u);
  EXPECT_FALSE(std::filesystem::exists(machine.DriveC("a.txt")));
  EXPECT_TRUE(std::filesystem::exists(machine.DriveC("locked.txt")));
  EXPECT_FALSE(std::filesystem::exists(machine.DriveC("b.txt")));
}

}  // namespace
}  // namespace quarix
