// Installers that run at the same time on one machine: CONFIG.SYS is edited by one at a time, each
// as the other left it, and every record reaches the install log whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace quarix::testing {
namespace {

constexpr int kInstallers = 4;
constexpr int kConfigLines = 7000;

// An installer whose only CONFIG.SYS change is the line "DEVICE=C:\DRV\Dn.SYS" and whose package
// holds one file of its own.
std::string BuildNumbered(const std::string& dir, int n) {
  const std::string own = dir + "/inst" + std::to_string(n);
  WriteHostFile(own + "/misc/readme.txt", "read me\r\n");
  WriteHostFile(own + "/main/USERDIR/file" + std::to_string(n) + ".txt", "file\r\n");
  return BuildInstaller(own, "product = \"Concurrent " + std::to_string(n) +
                                 "\"\nversion = \"1.0\"\ncaption = \"Installing\"\n"
                                 "install_root = 'C:\\'\nconfig_lines = ['DEVICE=C:\\DRV\\D" +
                                 std::to_string(n) +
                                 ".SYS']\n\n[[package]]\nname = \"Misc\"\nfolder = \"misc\"\n\n"
                                 "[[package]]\nname = \"Main\"\nfolder = \"main\"\n");
}

pid_t Start(const std::string& installer, const std::string& machine) {
  ChildEnvironment environment({{"QUARIX_MACHINE", machine},
                                {"QUARIX_DISPLAY", "none"},
                                {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  std::string arg0 = installer, arg1 = "/U";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, installer.c_str(), &actions, nullptr, argv, environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Given four installers that each add their own line to a 7,000-line CONFIG.SYS, started together
// again and again for a few seconds, every line of every installer should be in the file, the file
// whole, and the log should record exactly those lines, each record on a line of its own.
TEST(ConcurrentInstall, ConfigSysLosesNothing) {
  TempDir tmp;
  std::vector<std::string> installers;
  for (int n = 0; n < kInstallers; ++n) installers.push_back(BuildNumbered(tmp.path, n));
  std::string base;
  for (int i = 0; i < kConfigLines; ++i) base += "REM line " + std::to_string(i) + "\r\n";

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int rounds = 0;
  do {
    TempDir round;
    const std::string machine = MakeMachine(round.path + "/machine");
    SetMachineKey(machine, "oemhlp", "none");
    WriteHostFile(machine + "/C/CONFIG.SYS", base);
    std::vector<pid_t> children;
    for (const std::string& installer : installers) children.push_back(Start(installer, machine));
    for (pid_t pid : children) {
      ASSERT_GT(pid, 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << rounds;
    }
    const std::string config = ReadHostFile(machine + "/C/CONFIG.SYS");
    EXPECT_EQ(config.rfind(base, 0), 0u) << "round " << rounds << ": the old lines changed";
    EXPECT_EQ(Count(config, "\r\n"), static_cast<size_t>(kConfigLines + kInstallers));
    const std::string log = ReadHostFile(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
    for (int n = 0; n < kInstallers; ++n) {
      const std::string line = "DEVICE=C:\\DRV\\D" + std::to_string(n) + ".SYS";
      EXPECT_EQ(Count(config, line + "\r\n"), 1u) << "round " << rounds << ": " << line;
      EXPECT_EQ(Count(log, "<CFAddLine>,C:\\CONFIG.SYS," + line + "\r\n"), 1u)
          << "round " << rounds << ": " << line;
    }
    // Every record of the log starts a line: none was spliced into another.
    size_t start = 0;
    while (start < log.size()) {
      const size_t end = log.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << "round " << rounds << ": the log ends mid-record";
      const std::string record = log.substr(start, end - start);
      EXPECT_TRUE(!record.empty() && (record[0] == '<' || record[0] == '[')) << record;
      EXPECT_EQ(record.find_first_of("<[", 1), std::string::npos) << record;
      start = end + 2;
    }
    ++rounds;
  } while (std::chrono::steady_clock::now() < deadline && !HasFailure());
  EXPECT_GE(rounds, 2);
}

}  // namespace
}  // namespace quarix::testing
