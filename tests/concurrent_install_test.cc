// Installers and uninstallers that run at the same time on one machine: one installation at a time
// (the machine's installation lock), so that each log section holds one run's records in one
// block; CONFIG.SYS edited by one at a time, each as the other left it; every record of the log
// whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/install_lock.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "testing/child.h"
#include "testing/programs.h"
#include "testing/wait.h"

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

// Starts a program on the machine with its standard output going to `out` (or nowhere); its pid,
// or -1.
pid_t Start(const std::vector<std::string>& args, const std::string& machine,
            const std::string& out = "/dev/null",
            const std::map<std::string, std::string>& extraEnv = {}) {
  std::map<std::string, std::string> env = {{"QUARIX_MACHINE", machine},
                                            {"QUARIX_DISPLAY", "none"},
                                            {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}};
  for (const auto& [name, value] : extraEnv) env[name] = value;
  ChildEnvironment environment(env);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

pid_t Start(const std::string& installer, const std::string& machine,
            const std::string& out = "/dev/null") {
  return Start({installer, "/U"}, machine, out);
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

constexpr int kRacers = 3;
constexpr int kFilesEach = 150;

// An installer of product "Racer n" whose package holds kFilesEach files of its own in a folder of
// its own under the user directory, and whose only CONFIG.SYS change is "DEVICE=C:\DRV\Rn.SYS".
std::string BuildRacer(const std::string& dir, int n) {
  const std::string own = dir + "/racer" + std::to_string(n);
  WriteHostFile(own + "/misc/readme.txt", "read me\r\n");
  for (int k = 0; k < kFilesEach; ++k) {
    WriteHostFile(own + "/main/USERDIR/r" + std::to_string(n) + "/f" + std::to_string(k) + ".txt",
                  "racer " + std::to_string(n) + " file " + std::to_string(k) + "\r\n");
  }
  return BuildInstaller(own, "product = \"Racer " + std::to_string(n) +
                                 "\"\nversion = \"1.0\"\ncaption = \"Installing\"\n"
                                 "install_root = 'C:\\'\nconfig_lines = ['DEVICE=C:\\DRV\\R" +
                                 std::to_string(n) +
                                 ".SYS']\n\n[[package]]\nname = \"Misc\"\nfolder = \"misc\"\n\n"
                                 "[[package]]\nname = \"Main\"\nfolder = \"main\"\n");
}

// The log's sections: header line -> the section's lines after it, in order.
std::map<std::string, std::vector<std::string>> Sections(const std::string& log, int* count) {
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string>* current = nullptr;
  *count = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (!line.empty() && line[0] == '[') {
      current = &sections[line];
      ++*count;
    } else if (current != nullptr) {
      current->push_back(line);
    }
    start = end + 2;
  }
  return sections;
}

// Given three installers started at once on one machine, round after round, each log section
// should hold exactly its own installer's file records and CONFIG.SYS line (so no record of one
// run lands under another's header), and CONFIG.SYS each line once. An installer that waits says
// so once.
TEST(ConcurrentInstall, SectionsNeverInterleave) {
  TempDir tmp;
  std::vector<std::string> installers;
  for (int n = 0; n < kRacers; ++n) installers.push_back(BuildRacer(tmp.path, n));
  int waited = 0;
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const std::string machine = MakeMachine(dir.path + "/machine");
    SetMachineKey(machine, "oemhlp", "none");
    std::vector<pid_t> children;
    for (int n = 0; n < kRacers; ++n) {
      children.push_back(Start(installers[n], machine, dir.path + "/out" + std::to_string(n)));
    }
    for (pid_t pid : children) {
      ASSERT_GT(pid, 0);
      EXPECT_EQ(WaitChild(pid), 0);
    }
    for (int n = 0; n < kRacers; ++n) {
      const std::string out = ReadHostFile(dir.path + "/out" + std::to_string(n));
      const size_t waits = Count(out, std::string(kWaitingForInstallation) + "\n");
      EXPECT_LE(waits, 1u) << out;
      waited += static_cast<int>(waits);
    }
    int count = 0;
    const auto sections =
        Sections(ReadHostFile(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG")), &count);
    EXPECT_EQ(count, kRacers);
    const std::string config = ReadHostFile(machine + "/C/CONFIG.SYS");
    for (int n = 0; n < kRacers; ++n) {
      const std::string racer = std::to_string(n);
      const auto section = sections.find("[Racer " + racer + "]");
      ASSERT_NE(section, sections.end()) << racer;
      std::set<std::string> files, expected;
      std::vector<std::string> configRecords;
      for (const std::string& line : section->second) {
        if (line.rfind("<FileInst>,", 0) == 0) files.insert(line.substr(11));
        if (line.rfind("<CF", 0) == 0) configRecords.push_back(line);
      }
      for (int k = 0; k < kFilesEach; ++k) {
        expected.insert("C:\\VORN\\r" + racer + "\\f" + std::to_string(k) + ".txt");
      }
      EXPECT_TRUE(files == expected)
          << "section of racer " << racer << " holds " << files.size() << " file records";
      EXPECT_EQ(configRecords,
                std::vector<std::string>{"<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\DRV\\R" + racer +
                                         ".SYS"});
      EXPECT_EQ(Count(config, "DEVICE=C:\\DRV\\R" + racer + ".SYS\r\n"), 1u) << config;
    }
  }
  std::printf("installers that waited for another: %d of %d\n", waited, 4 * kRacers);
}

// Holds the installation lock of a machine in this process, as another installer would.
class HeldLock {
 public:
  explicit HeldLock(const std::string& machine) {
    std::string error;
    if (!platform::UseMachine(machine, &error)) Fail(error);
    if (platform::Os().OpenMutexSem(kInstallSemaphore, &handle_) != platform::NO_ERROR ||
        platform::Os().RequestMutexSem(handle_, platform::SEM_INDEFINITE_WAIT) !=
            platform::NO_ERROR) {
      Fail("cannot hold the installation lock of " + machine);
    }
  }
  ~HeldLock() { Release(); }
  void Release() {
    if (handle_ != 0) platform::Os().CloseMutexSem(handle_);
    handle_ = 0;
  }

 private:
  platform::MutexHandle handle_ = 0;
};

// Given another installation that holds the lock, an unattended installer and quarix-uninstall
// should each say once that they wait, change nothing while they wait, and finish once the lock
// is released.
TEST(ConcurrentInstall, InstallerAndUninstallerWaitForTheLock) {
  TempDir dir;
  const std::string machine = MakeMachine(dir.path + "/machine");
  SetMachineKey(machine, "oemhlp", "none");
  const std::string log = MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG");
  const std::string waiting = std::string(kWaitingForInstallation) + "\n";
  const std::string demo = BuildDir() + "/demo/vorn-setup.exe";
  struct Step {
    const char* what;
    std::vector<std::string> args;
  } steps[] = {
      {"installer", {demo, "/U"}},
      {"uninstaller", {BuildDir() + "/quarix-uninstall", "--machine", machine}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string before = HostFileExists(log) ? ReadHostFile(log) : "";
    const std::string out = dir.path + "/" + step.what + ".out";
    HeldLock held(machine);
    const pid_t pid = Start(step.args, machine, out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitFor([&] { return Count(ReadHostFile(out), waiting) == 1; }));
    // Still waiting after a while, the log as it was.
    EXPECT_FALSE(WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) != 0; },
                         std::chrono::milliseconds(300)));
    EXPECT_EQ(HostFileExists(log) ? ReadHostFile(log) : "", before);
    held.Release();
    EXPECT_EQ(WaitChild(pid), 0) << ReadHostFile(out);
    EXPECT_EQ(Count(ReadHostFile(out), waiting), 1u);
    EXPECT_NE(HostFileExists(log) ? ReadHostFile(log) : "", before);
  }
}

}  // namespace
}  // namespace quarix::testing
