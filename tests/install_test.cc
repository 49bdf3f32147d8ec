// Unattended installations end to end: real installers built by quarix-pack (from folders, from
// Info-ZIP and Python zipfile archives) run with "/U" on throw-away machines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/integrity.h"
#include "testing/programs.h"
#include "testing/wait.h"

extern char** environ;

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

// Entry dates: 2022-03-04 05:06:08 local time (even seconds survive the ZIP format).
time_t FixtureTime() {
  std::tm t{};
  t.tm_year = 122;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 8;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void SetHostTime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

time_t HostTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtime;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The product's setup command: records its arguments and copies its helper into \OS2.
constexpr char kSetupCmd[] =
    "@echo off\r\necho setup %1 %2> C:\\SETUP.RUN\r\nif not \"%1\"==\"qeb\" exit 1\r\n"
    "copy %0\\..\\HELPER.SYS \\OS2\\HELPER.SYS\r\necho helper installed\r\n";

constexpr char kManifestHead[] = R"(product = "Quarix Test Driver"
version = "4.2"
caption = "Installing Quarix Test Driver"
install_root = 'C:\'
config_lines = ['DEVICE=%BOOTDRIVE%:\OS2\HELPER.SYS']

[[package]]
name = "Misc"
folder = "misc"
)";

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path;
    machine_ = MakeMachine(tmp_.path + "/machine");
    SetMachineKey(machine_, "oemhlp", "none");
    WriteHostFile(dir_ + "/misc/readme.txt", "read me\r\n");
    WriteHostFile(dir_ + "/misc/license.txt", "licence\r\n");
  }

  // The main package as a folder tree under dir_/main.
  void WriteMainFiles() {
    const std::string main = dir_ + "/main";
    WriteHostFile(main + "/USERDIR/readme.txt", "VORN read me\r\n");
    WriteHostFile(main + "/USERDIR/bin/tool.exe", std::string(50000, '\x7f'));
    WriteHostFile(main + "/USERDIR/disk/setup.cmd", kSetupCmd);
    WriteHostFile(main + "/USERDIR/disk/HELPER.SYS", "helper driver");
    WriteHostFile(main + "/os2/drivers/vorn/graphics.bpd", "graphics");
    for (auto& entry : fs::recursive_directory_iterator(main)) {
      SetHostTime(entry.path(), FixtureTime());
    }
  }

  // Packs the main files with Info-ZIP zip (no directory entries) into dir_/main.zip.
  void ZipMainWithInfoZip() {
    RunResult zip =
        RunProgram({"/bin/sh", "-c", "cd '" + dir_ + "/main' && zip -q -r -D -X ../main.zip ."});
    ASSERT_EQ(zip.exitCode, 0) << zip.err;
  }

  std::string Build(const std::string& mainPackage) {
    return BuildInstaller(
        dir_, std::string(kManifestHead) + "\n[[package]]\nname = \"Main\"\n" + mainPackage + "\n");
  }

  // The installers live in the test's folder, not beside quarix-cmd: name it.
  RunResult Install(const std::string& exe) {
    return RunInstaller(exe, machine_, {"/U"}, {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  }

  std::string File(const std::string& os2) { return MachineFile(machine_, os2); }
  std::string Log() { return ReadHostFile(File("C:\\OS2\\INSTALL\\QUARIX.LOG")); }

  TempDir tmp_;
  std::string dir_, machine_;
};

// Given a main package zipped by Info-ZIP, an unattended installation should write every file with
// its date, log the section in order, back up CONFIG.SYS, run the setup command with "qeb /u" and
// print its lines in order.
TEST_F(InstallTest, UnattendedInstallation) {
  WriteMainFiles();
  ZipMainWithInfoZip();
  const std::string configBefore = ReadHostFile(File("C:\\CONFIG.SYS"));
  const RunResult run = Install(Build("zip = \"main.zip\""));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  // The console: the PCI check (no PCI services on this machine), then the run.
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0].rfind("No PCI display device has been detected in your system.", 0), 0u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 1, lines.end()),
      (std::vector<std::string>{"Installing files...",
                                "Installation finished. Please reboot to activate new driver."}))
      << run.out;

  struct Expected {
    const char* os2;
    std::string content;
  } files[] = {
      {"C:\\VORN\\readme.txt", "VORN read me\r\n"},
      {"C:\\VORN\\bin\\tool.exe", std::string(50000, '\x7f')},
      {"C:\\VORN\\disk\\setup.cmd", kSetupCmd},
      {"C:\\VORN\\disk\\HELPER.SYS", "helper driver"},
      {"C:\\os2\\drivers\\vorn\\graphics.bpd", "graphics"},
  };
  for (const Expected& f : files) {
    EXPECT_EQ(ReadHostFile(File(f.os2)), f.content) << f.os2;
    EXPECT_EQ(HostTime(File(f.os2)), FixtureTime()) << f.os2;
  }

  // The section: header, <Unattended>, then the directories and files in archive order.
  const std::string log = Log();
  EXPECT_EQ(log.rfind("[Quarix Test Driver]\r\n<Version>,4.2\r\n<Start>\r\n<Unattended>\r\n", 0),
            0u)
      << log;
  std::vector<std::string> records;
  for (const std::string& line : Lines(log)) {
    if (line.rfind("<NewDir>", 0) == 0 || line.rfind("<FileInst>", 0) == 0) records.push_back(line);
  }
  for (const char* expected :
       {"<NewDir>,C:\\VORN\r", "<FileInst>,C:\\VORN\\readme.txt\r", "<NewDir>,C:\\VORN\\bin\r",
        "<FileInst>,C:\\VORN\\bin\\tool.exe\r", "<NewDir>,C:\\VORN\\disk\r",
        "<FileInst>,C:\\VORN\\disk\\setup.cmd\r", "<FileInst>,C:\\VORN\\disk\\HELPER.SYS\r",
        "<FileInst>,C:\\os2\\drivers\\vorn\\graphics.bpd\r"}) {
    EXPECT_NE(std::find(records.begin(), records.end(), expected), records.end())
        << expected << "\n"
        << log;
  }
  // Each directory is recorded before the first file in it.
  auto at = [&](const std::string& r) {
    return std::find(records.begin(), records.end(), r) - records.begin();
  };
  EXPECT_LT(at("<NewDir>,C:\\VORN\\bin\r"), at("<FileInst>,C:\\VORN\\bin\\tool.exe\r"));
  EXPECT_LT(at("<NewDir>,C:\\VORN\r"), at("<FileInst>,C:\\VORN\\readme.txt\r"));
  EXPECT_EQ(log.find("<End>"), std::string::npos);

  // CONFIG.SYS was backed up before it was edited; the setup command ran with "qeb /u".
  EXPECT_EQ(ReadHostFile(File("C:\\CONFIG.QEB")), configBefore);
  EXPECT_EQ(ReadHostFile(File("C:\\SETUP.RUN")), "setup qeb /u\r\n");
  EXPECT_EQ(ReadHostFile(File("C:\\OS2\\HELPER.SYS")), "helper driver");
  EXPECT_EQ(ReadHostFile(machine_ + "/sessions.log"),
            "        1 file(s) copied.\nhelper installed\n");
}

// Given two unattended installations of one installer on one machine, the log should hold two
// sections.
TEST_F(InstallTest, TwoInstallationsGiveTwoSections) {
  WriteMainFiles();
  const std::string exe = Build("folder = \"main\"");
  ASSERT_EQ(Install(exe).exitCode, 0);
  const RunResult second = Install(exe);
  ASSERT_EQ(second.exitCode, 0) << second.out;
  const std::string log = Log();
  const std::string header = "[Quarix Test Driver]\r\n<Version>,4.2\r\n<Start>\r\n<Unattended>\r\n";
  const size_t first = log.find(header);
  ASSERT_EQ(first, 0u) << log;
  const size_t next = log.find(header, first + 1);
  ASSERT_NE(next, std::string::npos) << log;
  EXPECT_EQ(log.find(header, next + 1), std::string::npos);
  // The second run found every file already as the package has it: it left them as they stood,
  // kept nothing, and has no record of them (they stay the first installation's).
  EXPECT_NE(log.find("<Keeping>,", next), std::string::npos) << log;
  EXPECT_EQ(log.find("<FileInst>,C:\\VORN\\readme.txt", next), std::string::npos) << log;
  EXPECT_EQ(log.find("<FileKept>"), std::string::npos) << log;
  EXPECT_NE(log.find("Installation finished"), 0u);
  EXPECT_EQ(Lines(second.out).back(),
            "Installation finished. Please reboot to activate new driver.");
}

// Python's zipfile writes the damaged fixtures; quarix-pack takes them byte for byte.
void MakeZipWithPython(const std::string& zipPath, const std::string& script) {
  const std::string program =
      "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + script + "z.close()\n";
  const std::string scriptPath = zipPath + ".py";
  WriteHostFile(scriptPath, program);
  // Through the shell, so that python3 is found on PATH.
  RunResult r = RunProgram({"/bin/sh", "-c", "exec python3 \"$0\" \"$1\"", scriptPath, zipPath});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

// The end of a run whose extraction failed: the engine's message, the abort and the roll-back are
// the last lines, nothing claims success (no finish message, exit code 5), and no setup command
// ran.
void ExpectAbortedRun(const RunResult& run, const std::string& machineSetupRun) {
  EXPECT_EQ(run.exitCode, 5);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 4u) << run.out;
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 4, lines.end()),
      (std::vector<std::string>{"Installing files...", "Failed to extract archive!",
                                "User aborted installation!", "The installation was rolled back."}))
      << run.out;
  EXPECT_FALSE(fs::exists(machineSetupRun));
}

// Given a stored entry with one byte changed after its CRC was taken, the run should fail at that
// entry and end aborted.
TEST_F(InstallTest, CrcMismatchAbortsTheRun) {
  MakeZipWithPython(dir_ + "/main.zip",
                    "z.writestr('USERDIR/disk/setup.cmd', '@echo off\\r\\necho x> "
                    "C:\\\\SETUP.RUN\\r\\n')\nz.writestr('USERDIR/data.bin', 'A' * 4000)\n"
                    "z.writestr('USERDIR/after.txt', 'after')\n");
  // Flip one byte inside data.bin's stored data.
  std::string bytes = ReadHostFile(dir_ + "/main.zip");
  const size_t data = bytes.find(std::string(4000, 'A'));
  ASSERT_NE(data, std::string::npos);
  bytes[data + 1000] = 'B';
  WriteHostFile(dir_ + "/main.zip", bytes);

  const RunResult run = Install(Build("zip = \"main.zip\""));
  ExpectAbortedRun(run, File("C:\\SETUP.RUN"));
  EXPECT_FALSE(fs::exists(File("C:\\VORN\\after.txt")));
  EXPECT_NE(Log().find("<FileInst>,C:\\VORN\\data.bin"), std::string::npos);
  // The file that failed its check does not stay under its name.
  EXPECT_FALSE(fs::exists(File("C:\\VORN\\data.bin")));
}

// Given an installer without integrity record (as packers wrote them before records) cut short
// (its last archive incomplete), the archive cannot be opened: the run should say so and end
// aborted instead of passing for a success.
TEST_F(InstallTest, ArchiveThatCannotBeOpenedAbortsTheRun) {
  WriteMainFiles();
  const std::string exe = Build("folder = \"main\"");
  const std::string old = WithoutIntegrityRecord(ReadHostFile(exe));
  WriteHostFile(exe, old.substr(0, old.size() - 200));
  const RunResult run = Install(exe);
  ExpectAbortedRun(run, File("C:\\SETUP.RUN"));
  EXPECT_FALSE(fs::exists(File("C:\\VORN\\readme.txt")));
}

// Given entry names that point outside the installation, the run should refuse them.
TEST_F(InstallTest, RefusedEntryNamesAbortTheRun) {
  const char* names[] = {"../../evil.txt", "/evil.txt", "USERDIR/../../evil.txt"};
  for (const char* name : names) {
    MakeZipWithPython(dir_ + "/main.zip", "z.writestr('USERDIR/ok.txt', 'ok')\nz.writestr('" +
                                              std::string(name) + "', 'evil')\n");
    const RunResult run = Install(Build("zip = \"main.zip\""));
    ExpectAbortedRun(run, File("C:\\SETUP.RUN"));
    // Written before the refused entry, and rolled back with the run.
    EXPECT_FALSE(fs::exists(File("C:\\VORN\\ok.txt"))) << name;
    for (auto& entry : fs::recursive_directory_iterator(tmp_.path)) {
      EXPECT_NE(entry.path().filename(), "evil.txt") << name;
    }
  }
}

// Given an existing newer, read-only copy of a file, the unattended run should replace it.
TEST_F(InstallTest, ReplacesNewerReadOnlyFile) {
  WriteMainFiles();
  const std::string exe = Build("folder = \"main\"");
  const std::string readme = File("C:\\VORN\\readme.txt");
  WriteHostFile(readme, "my own newer copy");
  chmod(readme.c_str(), 0444);
  const RunResult run = Install(exe);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(ReadHostFile(readme), "VORN read me\r\n");
  EXPECT_EQ(HostTime(readme), FixtureTime());
  EXPECT_EQ(Lines(run.out).back(), "Installation finished. Please reboot to activate new driver.");
}

// Given an executable of the package that is running, the run should free and replace it.
TEST_F(InstallTest, ReplacesABusyExecutable) {
  WriteMainFiles();
  const std::string exe = Build("folder = \"main\"");
  const std::string busy = File("C:\\VORN\\bin\\tool.exe");
  fs::create_directories(fs::path(busy).parent_path());
  fs::copy_file("/bin/sleep", busy);
  char arg0[] = "tool.exe";
  char arg1[] = "60";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t sleeper = 0;
  ASSERT_EQ(posix_spawn(&sleeper, busy.c_str(), nullptr, nullptr, argv, environ), 0);
  // The file is busy only once the child executes it; without that the test would pass without
  // testing anything.
  ASSERT_TRUE(quarix::testing::WaitUntilExecuting(sleeper, busy));
  const RunResult run = Install(exe);
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.out).back(), "Installation finished. Please reboot to activate new driver.");
  EXPECT_EQ(run.out.find("Failed"), std::string::npos) << run.out;
  EXPECT_EQ(ReadHostFile(busy), std::string(50000, '\x7f'));
}

constexpr char kSetupFailed[] =
    " while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk directory manually.";

// Given a machine without CMD.EXE, the files are installed and the setup step says how to finish by
// hand.
TEST_F(InstallTest, MissingCommandProcessor) {
  WriteMainFiles();
  fs::remove(File("C:\\OS2\\CMD.EXE"));
  const RunResult run = Install(Build("folder = \"main\""));
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 3, lines.end()),
      (std::vector<std::string>{"Installing files...", std::string("Error 2") + kSetupFailed,
                                "Installation finished. Please reboot to activate new driver."}));
  EXPECT_EQ(ReadHostFile(File("C:\\VORN\\readme.txt")), "VORN read me\r\n");
  EXPECT_FALSE(fs::exists(File("C:\\SETUP.RUN")));
}

// Given the termination queue's name held by another running process (as a second installer running
// at once would), the setup step fails with the duplicate-name code.
TEST_F(InstallTest, QueueNameHeldByAnotherProcess) {
  WriteMainFiles();
  fs::create_directories(machine_ + "/queues");
  WriteHostFile(machine_ + "/queues/QUEUES_CHILD.QUE.lock", std::to_string(getpid()) + "\n");
  const RunResult run = Install(Build("folder = \"main\""));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find(std::string("Error 332") + kSetupFailed + "\n"), std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(File("C:\\SETUP.RUN")));
  // The name stays with its owner.
  EXPECT_EQ(ReadHostFile(machine_ + "/queues/QUEUES_CHILD.QUE.lock"),
            std::to_string(getpid()) + "\n");
}

}  // namespace
}  // namespace quarix::testing
