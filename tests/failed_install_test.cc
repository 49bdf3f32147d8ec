// Unattended installations that fail must not claim success: an aborted run creates no desktop
// objects and leaves CONFIG.SYS alone, and a CONFIG.SYS edit that cannot be made says so and
// lists the lines to add by hand; both end with exit code 5 and without the finish message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/integrity.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kFinished[] = "Installation finished. Please reboot to activate new driver.";
constexpr char kDriverLine[] = "DEVICE=C:\\OS2\\QEBHELP.SYS /Q";

class FailedInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = MakeMachine(tmp_.path + "/machine");
    SetMachineKey(machine_, "oemhlp", "none");
    configBefore_ = ReadHostFile(machine_ + "/C/CONFIG.SYS");
  }
  RunResult Install(const std::string& installer) {
    return RunInstaller(installer, machine_, {"/U"}, {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  }
  std::string Desktop() { return MachineDesktop(machine_); }
  TempDir tmp_;
  std::string machine_;
  std::string configBefore_;
};

// Given the demo installer without its integrity record (as packers wrote it before records, so
// that nothing stops it before the extraction) cut 100 bytes short, the run fails in its last
// archive: it should end with exit code 5, without the finish message, without desktop objects and
// without touching CONFIG.SYS.
TEST_F(FailedInstall, CutInstallerCreatesNothingAfterTheFailedRun) {
  const std::string installer = tmp_.path + "/vorn-setup.exe";
  const std::string old = WithoutIntegrityRecord(ReadHostFile(BuildDir() + "/demo/vorn-setup.exe"));
  WriteHostFile(installer, old.substr(0, old.size() - 100));
  fs::permissions(installer, fs::perms::owner_all);
  const RunResult run = Install(installer);
  EXPECT_EQ(run.exitCode, 5) << run.out;
  EXPECT_NE(run.out.find("Failed to extract archive!\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(kFinished), std::string::npos) << run.out;
  EXPECT_EQ(Desktop().find("MAROWIN"), std::string::npos);
  EXPECT_EQ(ReadHostFile(machine_ + "/C/CONFIG.SYS"), configBefore_);
  EXPECT_EQ(ReadHostFile(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG")).find("<CFAddLine>"),
            std::string::npos);
}

// Given a CONFIG.SYS that cannot be edited, the installation should say why and which line to add
// by hand, record no CONFIG.SYS change, and end with exit code 5 instead of "finished".
TEST_F(FailedInstall, ConfigSysThatCannotBeEditedIsReported) {
  struct Case {
    const char* what;
    std::function<void(const std::string& config)> prepare;
    const char* reason;
  } cases[] = {
      {"read-only", [](const std::string& config) { chmod(config.c_str(), 0444); },
       "it is read-only"},
      {"a folder",
       [](const std::string& config) {
         fs::remove(config);
         fs::create_directory(config);
       },
       "it cannot be read"},
      {"missing", [](const std::string& config) { fs::remove(config); }, "it cannot be read"},
      {"a line over the limit",
       [](const std::string& config) { WriteHostFile(config, std::string(9000, 'x') + "\r\n"); },
       "it has a line longer than 8,195 characters or more than 8,196 lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh;
    machine_ = MakeMachine(fresh.path + "/machine");
    SetMachineKey(machine_, "oemhlp", "none");
    const std::string config = machine_ + "/C/CONFIG.SYS";
    c.prepare(config);
    std::string before;
    if (fs::is_regular_file(config)) before = ReadHostFile(config);
    const RunResult run = Install(BuildDir() + "/demo/vorn-setup.exe");
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_NE(run.out.find("C:\\CONFIG.SYS was not changed: " + std::string(c.reason) +
                           ". Please make these changes to it by hand:\n" + kDriverLine + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(kFinished), std::string::npos) << run.out;
    if (fs::is_regular_file(config)) {
      EXPECT_EQ(ReadHostFile(config), before);
    }
    const std::string log = ReadHostFile(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
    EXPECT_EQ(log.find("<CFAddLine>"), std::string::npos);
    // The files themselves are installed: only CONFIG.SYS is left to the user.
    EXPECT_TRUE(HostFileExists(MachineFile(machine_, "C:\\VORN\\readme.txt")));
  }
}

}  // namespace
}  // namespace quarix::testing
