#include "actions/install_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/exit_codes.h"
#include "core/install_context.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"
#include "testing/wait.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::ReadHostFile;

// A run with the test's header and no package to install; the log goes to the machine's own install
// log, which the run opens.
struct RunOutcome {
  std::string printed;
  std::string log;
};

RunOutcome RunWithoutPackages(InstallerMachine& machine) {
  InstallState& s = machine.state();
  s.logFile.Close();  // the run opens the machine's own log
  s.header.productName = "Test Product";
  s.header.version = "1.0";
  s.header.packageCount = 0;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunInstall(machine.ctx()), ExitCode::kNormal);
  RunOutcome outcome;
  outcome.printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.logFile.Close(), platform::NO_ERROR);
  outcome.log = ReadHostFile(machine.HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG"));
  return outcome;
}

constexpr char kSectionHeader[] = "[Test Product]\r\n<Version>,1.0\r\n<Start>\r\n<Unattended>\r\n";

// Given base directories of each shape, we should create what is missing, record only what is
// created now, and make the base the current drive and directory.
TEST(RunInstallTest, CreatesAndEntersTheBaseDirectory) {
  struct Case {
    const char* installPath;
    const char* existing;  // created before the run, or ""
    const char* records;
    const char* finalPath;
    uint32_t drive;
    const char* currentDir;
    const char* userPath;  // its drive is made current at the end of the run
  } cases[] = {
      {"C:\\", "", "", "C:\\", 3, "", "C:\\VORN"},
      {"C:\\A\\B", "C:\\A", "<NewDir>,C:\\A\\B\r\n", "C:\\A\\B", 3, "A\\B", "C:\\VORN"},
      {"C:\\A\\B\\C", "", "<NewDir>,C:\\A\r\n<NewDir>,C:\\A\\B\r\n<NewDir>,C:\\A\\B\\C\r\n",
       "C:\\A\\B\\C", 3, "A\\B\\C", "C:\\VORN"},
      {"d:\\x", "", "<NewDir>,d:\\x\r\n", "D:\\x", 4, "x", "D:\\VORN"},
  };
  for (const Case& c : cases) {
    InstallerMachine machine;
    machine.state().installPath = c.installPath;
    machine.state().userPath = c.userPath;
    machine.state().runSetup = false;
    if (*c.existing) std::filesystem::create_directories(machine.HostOf(c.existing));
    const RunOutcome outcome = RunWithoutPackages(machine);
    EXPECT_EQ(outcome.log, std::string(kSectionHeader) + c.records) << c.installPath;
    EXPECT_EQ(machine.state().installPath, c.finalPath);
    // The run ends by changing to the user directory's disk folder, which does not exist here: its
    // drive becomes current, and that drive's directory stays as the run set it.
    EXPECT_EQ(platform::Os().QueryCurrentDisk(), c.drive) << c.installPath;
    std::string dir;
    platform::Os().QueryCurrentDir(0, &dir);
    EXPECT_EQ(dir, c.currentDir) << c.installPath;
    EXPECT_EQ(outcome.printed, "No packages selected for installation!\n");
    EXPECT_EQ(machine.state().installPhase, InstallPhase::kFinished);
  }
}

// Given no package selected, the run should still finish, back up CONFIG.SYS (replacing an old
// backup) and run the setup command with "/u".
TEST(RunInstallTest, NoPackageStillBacksUpAndRunsSetup) {
  setenv("QUARIX_CMD", (std::string(QUARIX_BUILD_DIR) + "/quarix-cmd").c_str(), 1);
  InstallerMachine machine;
  quarix::testing::WriteHostFile(machine.HostOf("C:\\CONFIG.SYS"), "DEVICE=X.SYS\r\n");
  quarix::testing::WriteHostFile(machine.HostOf("C:\\") + "/CONFIG.QEB", "old backup");
  quarix::testing::WriteHostFile(machine.HostOf("C:\\VORN\\disk") + "/setup.cmd",
                                 "@echo off\r\necho %1 %2>> C:\\setup.txt\r\n");
  const RunOutcome outcome = RunWithoutPackages(machine);
  EXPECT_EQ(outcome.printed, "No packages selected for installation!\n");
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\CONFIG.QEB")), "DEVICE=X.SYS\r\n");
  EXPECT_EQ(ReadHostFile(machine.HostOf("C:\\setup.txt")), "qeb /u\r\n");
  EXPECT_EQ(platform::Os().QueryCurrentDisk(), 3u);
  std::string dir;
  platform::Os().QueryCurrentDir(0, &dir);
  EXPECT_EQ(dir, "VORN\\disk");
}

// Given an error reported before the run, the run should end aborted with its message, still back
// up CONFIG.SYS, and not run the setup command.
TEST(RunInstallTest, ErrorLeftFromBeforeAbortsTheRun) {
  setenv("QUARIX_CMD", (std::string(QUARIX_BUILD_DIR) + "/quarix-cmd").c_str(), 1);
  InstallerMachine machine;
  machine.state().errorFlag = ErrorFlag::kReported;
  quarix::testing::WriteHostFile(machine.HostOf("C:\\VORN\\disk") + "/setup.cmd",
                                 "@echo off\r\necho ran> C:\\setup.txt\r\n");
  const RunOutcome outcome = RunWithoutPackages(machine);
  EXPECT_EQ(outcome.printed,
            "No packages selected for installation!\n"
            "Error unpacking files, Installer may be corrupt!\n");
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
  EXPECT_TRUE(std::filesystem::exists(machine.HostOf("C:\\CONFIG.QEB")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\setup.txt")));
}

// Given an abort requested before the run begins (Exit pressed as the progress page starts the
// run's thread), the run should keep the request: it ends aborted with its message and does not
// run the setup command.
TEST(RunInstallTest, AbortRequestedBeforeTheRunBeginsStands) {
  setenv("QUARIX_CMD", (std::string(QUARIX_BUILD_DIR) + "/quarix-cmd").c_str(), 1);
  InstallerMachine machine;
  machine.state().installPhase = InstallPhase::kAborted;
  quarix::testing::WriteHostFile(machine.HostOf("C:\\VORN\\disk") + "/setup.cmd",
                                 "@echo off\r\necho ran> C:\\setup.txt\r\n");
  const RunOutcome outcome = RunWithoutPackages(machine);
  EXPECT_EQ(outcome.printed,
            "No packages selected for installation!\n"
            "User aborted installation!\n");
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\setup.txt")));
}

// Given an install log that cannot be opened, the run should say so, do nothing else, and tell the
// caller to end the installer with exit code 1.
TEST(RunInstallTest, LogThatCannotBeOpenedEndsTheInstaller) {
  InstallerMachine machine;
  std::filesystem::remove_all(machine.HostOf("C:\\OS2\\INSTALL"));
  machine.state().logFile.Close();
  machine.state().installPath = "C:\\BASE";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunInstall(machine.ctx()), ExitCode::kSystem);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Log file \"C:\\OS2\\INSTALL\\QUARIX.LOG\" open failed! Installation aborted!\n");
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\BASE")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\CONFIG.QEB")));
  EXPECT_FALSE(
      machine.state().installLock.owned());  // the next installation need not wait for this one
}

// Given another installation that holds the machine's installation lock, the run should say once
// that it waits, write nothing meanwhile, and go on when the other ends; it keeps the lock after
// it returns, for its caller to give back once the section is done.
TEST(RunInstallTest, WaitsForAnotherInstallation) {
  InstallerMachine machine;
  machine.state().logFile.Close();
  machine.state().header.productName = "Test Product";
  machine.state().header.version = "1.0";
  machine.state().runSetup = false;
  platform::MutexHandle other = 0;
  ASSERT_EQ(platform::Os().OpenMutexSem(kInstallSemaphore, &other), platform::NO_ERROR);
  ASSERT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_INDEFINITE_WAIT),
            platform::NO_ERROR);
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scope(machine.ctx(), &ui);
  std::atomic<bool> done = false;
  std::thread run([&] {
    EXPECT_EQ(RunInstall(machine.ctx()), ExitCode::kNormal);
    done = true;
  });
  const auto waiting = [&] { return ui.runEvents().size() >= 2; };
  EXPECT_TRUE(quarix::testing::WaitFor(waiting));
  EXPECT_FALSE(
      quarix::testing::WaitFor([&] { return done.load(); }, std::chrono::milliseconds(300)));
  const std::string log = machine.HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG");
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(platform::Os().ReleaseMutexSem(other), platform::NO_ERROR);
  run.join();
  EXPECT_EQ(ui.runEvents(), (std::vector<std::string>{"started", "waiting", "done"}));
  EXPECT_EQ(ReadHostFile(log), kSectionHeader);
  // Still this run's until its caller gives it back.
  EXPECT_TRUE(machine.state().installLock.owned());
  EXPECT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_IMMEDIATE_RETURN),
            platform::ERROR_TIMEOUT);
  machine.state().installLock.Release();
  EXPECT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_IMMEDIATE_RETURN),
            platform::NO_ERROR);
  EXPECT_EQ(platform::Os().CloseMutexSem(other), platform::NO_ERROR);
}

// A machine whose semaphores cannot be made.
class NoSemaphores : public platform::EnvWrapper {
 public:
  platform::ApiRet OpenMutexSem(const std::string&, platform::MutexHandle*) override {
    return platform::ERROR_NOT_ENOUGH_MEMORY;
  }
};

// Given an installation lock that cannot be had, the run should say so and write nothing: an
// installation that could interleave with another must not begin.
TEST(RunInstallTest, LockThatCannotBeHadEndsTheInstaller) {
  InstallerMachine machine;
  machine.state().logFile.Close();
  machine.state().installPath = "C:\\BASE";
  NoSemaphores broken;
  platform::ScopedEnv scope(&broken);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunInstall(machine.ctx()), ExitCode::kSystem);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Could not lock the installation on this machine (error 8). Installation aborted!\n");
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostOf("C:\\BASE")));
}

// Given modules.loaded with and without the runtime module, we should answer accordingly.
TEST(IsProductRuntimeLoadedTest, FollowsTheLoadedModules) {
  InstallerMachine machine;
  EXPECT_FALSE(IsProductRuntimeLoaded());
  std::string error;
  ASSERT_TRUE(
      platform::SetMachineKey(machine.root(), "modules.loaded", "PMMERGE.DLL,QEBPMI.DLL", &error))
      << error;
  ASSERT_TRUE(platform::UseMachine(machine.root(), &error)) << error;
  EXPECT_TRUE(IsProductRuntimeLoaded());
}

}  // namespace
}  // namespace quarix
