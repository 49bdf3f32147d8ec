// Nothing lost: the files an installation replaces are kept and put back when the run fails and
// rolls back, when it is uninstalled, and when it was killed midway and is then uninstalled. Each
// test compares every file (bytes, mode and date), folder and desktop object of the machine with a
// snapshot taken before the installation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/integrity.h"
#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kManifest[] = R"(product = "Keep Test Driver"
version = "1.0"
caption = "Installing Keep Test Driver"
install_root = 'C:\'

[[package]]
name = "Misc"
folder = "misc"

[[package]]
name = "Main"
zip = "main.zip"
)";

constexpr char kRolledBack[] = "The installation was rolled back.\n";

struct Entry {
  std::string name;  // in the archive, "/" separators
  std::string data;
};

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class KeepTest : public ::testing::Test {
 protected:
  void SetUp() override { NewMachine("machine"); }

  // A fresh machine in a folder of its own, as the user has it.
  void NewMachine(const std::string& name) {
    machine_ = MakeMachine(tmp_.path + "/" + name);
    SetMachineKey(machine_, "oemhlp", "none");
    // The user's machine: an older driver, read-only and dated years ago, and notes of the user's
    // own in the folder the product installs into.
    Put("C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD", "the old driver", 0444, 946684800);
    Put("C:\\VORN\\readme.txt", "the user's own notes", 0644, 1000000000);
  }

  void Put(const std::string& os2, const std::string& data, mode_t mode, time_t date) {
    const std::string path = MachineFile(machine_, os2);
    fs::create_directories(fs::path(path).parent_path());
    WriteHostFile(path, data);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const struct timeval times[2] = {{date, 0}, {date, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }

  // The product's main package (package 1) holding these entries in this order, zipped without
  // folder entries; its installer, without integrity record when `damage` is set, with one byte of
  // the data of entry `damage` changed (its bytes are stored as they are: random data does not
  // shrink), so that the entry fails its CRC check.
  std::string Installer(const std::vector<Entry>& entries, int damage = -1) {
    const std::string dir = tmp_.path + "/installer" + std::to_string(++installers_);
    WriteHostFile(dir + "/misc/license.txt", "licence\r\n");
    std::string names;
    for (const Entry& e : entries) {
      WriteHostFile(dir + "/main/" + e.name, e.data);
      names += " '" + e.name + "'";
    }
    const RunResult zip =
        RunProgram({"/bin/sh", "-c", "cd '" + dir + "/main' && zip -q -D -X ../main.zip" + names});
    EXPECT_EQ(zip.exitCode, 0) << zip.err;
    const std::string exe = BuildInstaller(dir, kManifest);
    if (damage < 0) return exe;
    std::string bytes = WithoutIntegrityRecord(ReadHostFile(exe));
    const std::string& data = entries[static_cast<size_t>(damage)].data;
    const size_t at = bytes.find(data.substr(data.size() / 2, 64));
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    WriteHostFile(exe, bytes);
    fs::permissions(exe, fs::perms::owner_all);
    return exe;
  }

  std::map<std::string, std::string> Env() { return {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}}; }
  RunResult Install(const std::string& exe) { return RunInstaller(exe, machine_, {"/U"}, Env()); }
  RunResult Uninstall(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {BuildDir() + "/quarix-uninstall", "--machine", machine_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  }
  std::string File(const std::string& os2) { return ReadHostFile(MachineFile(machine_, os2)); }
  std::string Log() { return File("C:\\OS2\\INSTALL\\QUARIX.LOG"); }
  // The names in the keep folder of drive C.
  std::vector<std::string> Kept() {
    std::vector<std::string> names;
    const std::string folder = machine_ + "/C/QUARIX.KPT";
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string Differences(const MachineSnapshot& before) {
    return SnapshotDifferences(before, SnapshotMachine(machine_), kLeftByAnInstallation, true);
  }

  TempDir tmp_;
  std::string machine_;
  int installers_ = 0;
};

// The product: a new driver over the old one, a readme over the user's notes, and files in folders
// that do not exist yet, on the boot drive's root and in the user directory.
std::vector<Entry> Product() {
  return {{"os2/drivers/vorn/graphics.bpd", "the new driver " + RandomBytes(4096, 1)},
          {"USERDIR/readme.txt", "the product's readme\r\n"},
          {"USERDIR/bitmaps/logo.bmp", "BM" + RandomBytes(2048, 2)},
          {"os2/quarix/deep/helper.sys", "a helper"}};
}

// Given an older driver and the user's own file under the product's names, an unattended
// installation should replace both and keep the originals, and quarix-uninstall should put them
// back and remove only the folders the installation made, leaving the machine as it was.
TEST_F(KeepTest, UninstallPutsTheReplacedFilesBack) {
  const MachineSnapshot before = SnapshotMachine(machine_);
  const std::string exe = Installer(Product());
  const RunResult install = Install(exe);
  ASSERT_EQ(install.exitCode, 0) << install.out;
  EXPECT_EQ(File("C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD"), Product()[0].data);
  EXPECT_EQ(File("C:\\VORN\\readme.txt"), "the product's readme\r\n");
  EXPECT_EQ(Kept().size(), 2u);
  const std::string log = Log();
  EXPECT_NE(log.find("<FileKept>,C:\\os2\\drivers\\vorn\\GRAPHICS.BPD,"), std::string::npos) << log;
  EXPECT_NE(log.find("<DirMade>,C:\\VORN\\bitmaps\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("<DirMade>,C:\\VORN\r\n"), std::string::npos) << log;

  const RunResult undo = Uninstall();
  EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
  EXPECT_NE(undo.out.find("  put back C:\\os2\\drivers\\vorn\\GRAPHICS.BPD, the file the "
                          "installation replaced\n"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(Differences(before), "") << undo.out;
}

// Given a file the installation replaced and that was changed afterwards, the uninstaller should
// leave the changed file and keep the original, and say so.
TEST_F(KeepTest, UninstallLeavesAFileChangedSince) {
  const std::string exe = Installer(Product());
  ASSERT_EQ(Install(exe).exitCode, 0);
  WriteHostFile(MachineFile(machine_, "C:\\VORN\\readme.txt"), "edited after the installation");
  const RunResult undo = Uninstall();
  EXPECT_EQ(undo.exitCode, 1) << undo.out;
  EXPECT_NE(undo.out.find("  left: C:\\VORN\\readme.txt stays: it was changed since the "
                          "installation wrote it; the original stays kept as C:\\QUARIX.KPT\\"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(File("C:\\VORN\\readme.txt"), "edited after the installation");
  EXPECT_EQ(File("C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD"), "the old driver");
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(ReadHostFile(machine_ + "/C/QUARIX.KPT/" + Kept()[0]), "the user's own notes");
}

// Given a package one of whose entries fails its CRC check, an unattended run should end with
// exit code 5, roll itself back and say so, close its section with "<Removed>" and "<End>", and
// leave the machine as it was: the failed file never stays under its name, the replaced driver is
// back, no desktop object and no CONFIG.SYS line was made. The damaged entry is the driver that
// replaces the old one, and a new file after the replacements.
TEST_F(KeepTest, FailedUnattendedRunRollsBack) {
  std::vector<Entry> entries = Product();
  entries.push_back({"USERDIR/zz_last.bin", RandomBytes(8192, 3)});
  for (int damaged : {0, 4}) {
    SCOPED_TRACE(entries[static_cast<size_t>(damaged)].name);
    NewMachine("damaged" + std::to_string(damaged));
    const MachineSnapshot before = SnapshotMachine(machine_);
    const RunResult run = Install(Installer(entries, damaged));
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_NE(run.out.find("Failed to extract archive!\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kRolledBack), std::string::npos) << run.out;
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.size() - 18), "<Removed>\r\n<End>\r\n") << log;
    EXPECT_EQ(Differences(before), "") << log;
    EXPECT_TRUE(Kept().empty());
    // The log reads whole, and there is nothing left to undo.
    const RunResult undo = Uninstall();
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Differences(before), "") << undo.out;
  }
}

// Given the same product installed three times over the old driver, what is kept should not grow
// with the installations (the files the second and third found were already theirs, byte for
// byte), and undoing the three in turn should give the machine back.
TEST_F(KeepTest, RepeatedInstallationsKeepOnlyTheFirstOriginals) {
  const MachineSnapshot before = SnapshotMachine(machine_);
  const std::string exe = Installer(Product());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Install(exe).exitCode, 0);
  EXPECT_EQ(Kept().size(), 2u);
  for (int i = 0; i < 3; ++i) {
    const RunResult undo = Uninstall();
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
  }
  EXPECT_EQ(Differences(before), "");
}

// Given an unattended installation killed (SIGKILL) at a point of its work, quarix-uninstall should
// undo what it did and give the machine back as it was. The points: right after the readme
// replaced the user's notes; and inside a large file that replaces one of the user's, while its new
// data is being written.
TEST_F(KeepTest, KilledInstallationIsUndone) {
  std::vector<Entry> entries = Product();
  entries.push_back({"USERDIR/large.bin", std::string(size_t{192} << 20, 'n')});
  entries.push_back({"USERDIR/zz_last.txt", "the last file"});
  struct Point {
    const char* name;
    // True once the run has reached the point.
    std::function<bool(const std::string& log)> reached;
  };
  const Point points[] = {
      {"after the replacement",
       [](const std::string& log) {
         return log.find("<FileInst>,C:\\VORN\\readme.txt\r\n") != std::string::npos;
       }},
      {"inside the large file",
       [this](const std::string&) {
         for (const std::string& name : Kept()) {
           if (name.size() <= 4 || name.substr(name.size() - 4) != ".NEW") continue;
           // The installer may place the new data between the listing and this look.
           std::error_code gone;
           const uintmax_t size = fs::file_size(machine_ + "/C/QUARIX.KPT/" + name, gone);
           if (!gone && size > (size_t{8} << 20)) return true;
         }
         return false;
       }},
  };
  const std::string exe = Installer(entries);
  for (const Point& point : points) {
    SCOPED_TRACE(point.name);
    NewMachine(std::string("killed ") + point.name);
    Put("C:\\VORN\\large.bin", std::string(size_t{16} << 20, 'u'), 0644, 1100000000);
    const MachineSnapshot before = SnapshotMachine(machine_);

    const std::string logPath = MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG");
    ChildEnvironment environment({{"QUARIX_MACHINE", machine_},
                                  {"QUARIX_DISPLAY", "none"},
                                  {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("/U"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environment.envp()), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool reached = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (point.reached(fs::exists(logPath) ? ReadHostFile(logPath) : "")) {
        reached = true;
        break;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(reached);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The kill came before the run's end (the walk may have prepared the last file already while
    // the large one is copied).
    ASSERT_EQ(ReadHostFile(logPath).find("<End>"), std::string::npos);

    const RunResult undo = Uninstall();
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(Differences(before), "") << undo.out;
  }
}

}  // namespace
}  // namespace quarix::testing
