// An install log that fills up midway through an installation: the run must end aborted, and the
// log must not name a file that is not on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/desktop_objects.h"
#include "actions/install_run.h"
#include "core/install_context.h"
#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ReadHostFile;

// The machine's services, but the install log sits on a disk with `budget` bytes free: a write
// that does not fit is refused whole, as a full disk refuses an append.
quarix::testing::FaultyFiles LogOnFullDisk(std::string log, uint64_t budget) {
  return quarix::testing::FaultyFiles(
      [log](const std::string& path, const char*) { return path == log; }, {.writeBudget = budget});
}

// Every path the log's "<FileInst>" records name.
std::vector<std::string> RecordedFiles(const std::string& log) {
  std::vector<std::string> files;
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find("\r\n", start);
    const std::string line = log.substr(start, end == std::string::npos ? end : end - start);
    if (line.rfind("<FileInst>,", 0) == 0) files.push_back(line.substr(11));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return files;
}

// Given a log disk that fills up after the section header and a few records, the run should report
// the failure, end aborted without running the setup command, and leave a log whose every file
// record names a file that is on the disk whole.
TEST(InstallLogFailure, FullDiskMidwayAbortsAndTheLogMatchesTheDisk) {
  std::vector<quarix::testing::ZipEntry> entries;
  for (int i = 0; i < 20; ++i) {
    entries.push_back({"USERDIR/file" + std::to_string(i) + ".txt",
                       std::string(100 + i, static_cast<char>('a' + i))});
  }
  // Room after the section header: for nothing more, for a few records, for more of them.
  for (size_t budget : {0, 70, 200}) {
    SCOPED_TRACE(budget);
    InstallerMachine machine({{MakeZip({{"misc.txt", "m"}}), 1}, {MakeZip(entries), 20}});
    InstallState& s = machine.state();
    s.logFile.Close();  // the run opens the machine's own log, on the full disk
    s.header.productName = "Test Product";
    s.header.version = "1.0";
    s.header.packageCount = 2;
    s.packageSelected[1] = true;
    s.userPath = "C:\\VORN";
    quarix::testing::WriteHostFile(machine.HostOf("C:\\VORN\\disk") + "/setup.cmd",
                                   "@echo off\r\necho ran> C:\\setup.txt\r\n");
    quarix::testing::RecordingUi ui;
    quarix::testing::ScopedUi uiScope(machine.ctx(), &ui);
    quarix::testing::FaultyFiles full = LogOnFullDisk(
        s.logPath, budget + std::string("[Test Product]\r\n<Version>,1.0\r\n<Start>\r\n"
                                        "<Unattended>\r\n")
                                .size());
    ExitCode result;
    {
      platform::ScopedEnv scope(&full);
      result = RunInstall(machine.ctx());
    }
    EXPECT_EQ(full.chosenCount(), 1);
    s.logFile.Close();
    EXPECT_EQ(result, ExitCode::kNormal);
    EXPECT_EQ(s.installPhase, InstallPhase::kAborted);
    const std::vector<std::string> messages = ui.messageTexts();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.back(), "User aborted installation!");
    EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\setup.txt")));

    const std::string log = ReadHostFile(machine.HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG"));
    const std::vector<std::string> recorded = RecordedFiles(log);
    EXPECT_LT(recorded.size(), entries.size());
    for (const std::string& path : recorded) {
      const std::string name = path.substr(path.rfind('\\') + 1);
      const int i = std::stoi(name.substr(4));
      EXPECT_EQ(ReadHostFile(machine.HostOf(path)), entries[static_cast<size_t>(i)].data) << path;
    }
    // Nothing after the failure was written without its record.
    for (size_t i = recorded.size() + 1; i < entries.size(); ++i) {
      EXPECT_FALSE(
          std::filesystem::exists(machine.HostOf("C:\\VORN\\file" + std::to_string(i) + ".txt")))
          << i;
    }
  }
}

// Given a log that cannot take the desktop objects' records, the objects stop and the failure is
// reported instead of passing silently.
TEST(InstallLogFailure, DesktopObjectRecordThatCannotBeWrittenIsReported) {
  quarix::testing::LoggedMachine machine;
  machine.state().header.folderList = "F,,<WP_DESKTOP>,<F1>,,G,,<WP_DESKTOP>,<F2>,";
  // The log is on a disk that is full.
  machine.state().logFile.Attach(
      quarix::testing::WithFaults(quarix::testing::MemoryFile(), {.failWriteFrom = 1}));
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi uiScope(machine.ctx(), &ui);
  EXPECT_EQ(CreateDesktopObjects(machine.ctx()), 1);
  EXPECT_EQ(ui.messageTexts(),
            (std::vector<std::string>{"Log file \"C:\\OS2\\INSTALL\\QUARIX.LOG\" write failed! "
                                      "Installation aborted!"}));
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
  const std::vector<platform::DesktopObject> objects = platform::ReadDesktop(machine.root());
  int made = 0;
  for (const auto& o : objects) made += o.objectId == "<F1>" || o.objectId == "<F2>";
  EXPECT_EQ(made, 1);  // the first was made before its record failed; the second never
}

}  // namespace
}  // namespace quarix
