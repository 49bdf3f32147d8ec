// quarix-uninstall end to end: installations made by real installers run with "/U" on throw-away
// machines, taken back out, and the machine compared with a snapshot taken before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

// What the demo installation leaves on purpose besides kLeftByAnInstallation: its setup command
// copies its helper driver into \OS2.
const std::vector<std::string> kLeftByDesign = [] {
  std::vector<std::string> paths = kLeftByAnInstallation;
  paths.push_back("C/OS2/QEBHELP.SYS");
  return paths;
}();

// A second product, zipped without directory entries so that its folders are recorded with
// "<NewDir>" (os2/quarix/deep relative to the base directory C:\), with a program object in the
// demo's desktop folder and a line of its own in CONFIG.SYS.
constexpr char kSecondProduct[] = R"(product = "Quarix Test Driver"
version = "4.2"
caption = "Installing Quarix Test Driver"
install_root = 'C:\'
config_lines = ['DEVICE=%BOOTDRIVE%:\OS2\HELPER.SYS']

[[program]]
title = "Helper"
exe = '%USERPATH%\helper\helper.exe'
location = "<MAROWIN_DESKTOP>"
object_id = "<QUARIX_HELPER>"
setup = ""

[[package]]
name = "Misc"
folder = "misc"

[[package]]
name = "Main"
zip = "main.zip"
)";

std::vector<std::string> LeftLines(const std::string& out) {
  std::vector<std::string> left;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (line.rfind("  left: ", 0) == 0) left.push_back(line.substr(8));
    start = end + 1;
  }
  return left;
}

class UninstallTest : public ::testing::Test {
 public:
  void SetUp() override {
    machine_ = MakeMachine(tmp_.path + "/machine");
    SetMachineKey(machine_, "oemhlp", "none");
  }
  void InstallDemo() {
    const RunResult r = RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine_, {"/U"},
                                     {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  void InstallSecondProduct() {
    const std::string dir = tmp_.path + "/second";
    WriteHostFile(dir + "/misc/license.txt", "licence\r\n");
    WriteHostFile(dir + "/main/USERDIR/helper/helper.exe", "helper program");
    WriteHostFile(dir + "/main/USERDIR/helper.txt", "about the helper\r\n");
    WriteHostFile(dir + "/main/os2/quarix/deep/qx.sys", "driver");
    const RunResult zip =
        RunProgram({"/bin/sh", "-c", "cd '" + dir + "/main' && zip -q -r -D -X ../main.zip ."});
    ASSERT_EQ(zip.exitCode, 0) << zip.err;
    const RunResult r = RunInstaller(BuildInstaller(dir, kSecondProduct), machine_, {"/U"},
                                     {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  RunResult Uninstall(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {BuildDir() + "/quarix-uninstall", "--machine", machine_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  }
  std::string File(const std::string& os2) { return MachineFile(machine_, os2); }
  std::string LogPath() { return File("C:\\OS2\\INSTALL\\QUARIX.LOG"); }

  TempDir tmp_;
  std::string machine_;
};

// Given a fresh machine, the demo installed unattended and then uninstalled, the machine should be
// as it was, file for file and object for object, but for what the installation leaves by design.
TEST_F(UninstallTest, RoundTripGivesTheMachineBack) {
  const MachineSnapshot fresh = SnapshotMachine(machine_);
  InstallDemo();
  const MachineSnapshot installed = SnapshotMachine(machine_);
  ASSERT_NE(SnapshotDifferences(fresh, installed, kLeftByDesign), "");

  // The machine from the environment, as the installer finds it.
  const RunResult r =
      RunProgram({BuildDir() + "/quarix-uninstall"}, {{"QUARIX_MACHINE", machine_}});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SnapshotDifferences(fresh, SnapshotMachine(machine_), kLeftByDesign), "") << r.out;
  EXPECT_NE(r.out.find("  took \"DEVICE=C:\\OS2\\QEBHELP.SYS /Q\" out of C:\\CONFIG.SYS\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  removed folder C:\\os2\\drivers\n"), std::string::npos) << r.out;

  // The log says so, and the section is not undone twice.
  const std::string log = ReadHostFile(LogPath());
  EXPECT_EQ(log.substr(log.size() - 17), "<Uninstalled>,1\r\n");
  const RunResult again = Uninstall();
  EXPECT_EQ(again.exitCode, 2) << again.out;
  EXPECT_NE(again.err.find("holds no complete installation that is not undone"), std::string::npos)
      << again.err;
  EXPECT_EQ(Uninstall({"--section", "1"}).exitCode, 2);
  const RunResult list = Uninstall({"--list"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "  1  Marowin VORN Graphics 3.0  unattended (no end record), undone\n");
}

// Given a wizard installation into a destination of the user's choice on another drive, with the
// setup command declined, the uninstaller should give the machine back as it was, drive D included;
// the user's own folder above the destination stays with its file. (The log names that folder too:
// the extraction records every folder of a path it makes, existing or not, so an empty one would
// go.)
TEST_F(UninstallTest, WizardInstallationWithCustomDestination) {
  const std::string machine = MakeMachine(tmp_.path + "/wizard", {"--drives", "CD"});
  // A display adapter the demo supports: the welcome page asks nothing.
  WriteHostFile(machine + "/pci.txt",
                "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  SetMachineKey(machine, "oemhlp", "pci.txt");
  SetMachineKey(machine, "ftpapi", "no");
  WriteHostFile(machine + "/D/TOOLS/zip.exe", "the user's own tool");
  const MachineSnapshot fresh = SnapshotMachine(machine);
  const std::string script = tmp_.path + "/user.script";
  WriteHostFile(script,
                "expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
                "expect 336\ncheck 363 1\nclick 371\n"
                "expect 337\ntype 367 D:\\TOOLS\\Vorn Driver\nclick 371\n"
                "expect 338\ncheck 363 1\nclick 371\n"
                "expect 339\nclick 371\nexpect 341\nclick 371\n");
  const RunResult install =
      RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine, {},
                   {{"QUARIX_DISPLAY", "script:" + script}, {"QUARIX_SCRIPT_TIMEOUT", "5"}});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  ASSERT_TRUE(HostFileExists(MachineFile(machine, "D:\\TOOLS\\Vorn Driver\\vxoption.exe")));
  const RunResult list =
      RunProgram({BuildDir() + "/quarix-uninstall", "--machine", machine, "--list"});
  EXPECT_EQ(list.out, "  1  Marowin VORN Graphics 3.0  <End>\n") << list.out;

  const RunResult r = RunProgram({BuildDir() + "/quarix-uninstall", "--machine", machine});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(SnapshotDifferences(fresh, SnapshotMachine(machine), kLeftByDesign), "") << r.out;
  EXPECT_NE(r.out.find("  removed folder D:\\TOOLS\\Vorn Driver\n"), std::string::npos) << r.out;
}

// Given two installations in a row, undoing them one after the other, newest first, should give
// back the machine as it was after the first, then as it was before both.
TEST_F(UninstallTest, TwoInstallationsNewestFirst) {
  const MachineSnapshot fresh = SnapshotMachine(machine_);
  InstallDemo();
  const MachineSnapshot afterFirst = SnapshotMachine(machine_);
  InstallSecondProduct();
  const std::string log = ReadHostFile(LogPath());
  ASSERT_NE(log.find("<NewDir>,os2\\quarix\\deep\r\n"), std::string::npos) << log;
  const RunResult list = Uninstall({"--list"});
  EXPECT_EQ(list.out,
            "  1  Marowin VORN Graphics 3.0  unattended (no end record)\n"
            "  2  Quarix Test Driver 4.2  unattended (no end record)\n");

  const RunResult second = Uninstall();
  EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(SnapshotDifferences(afterFirst, SnapshotMachine(machine_), kLeftByDesign), "")
      << second.out;
  // The user folder was there before the second installation (the first made it): it is not the
  // second's to remove, and nothing is said of it.
  EXPECT_EQ(second.out.find("folder C:\\VORN\n"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("folder C:\\VORN stays"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("  removed folder C:\\os2\\quarix\\deep\n"), std::string::npos)
      << second.out;

  const RunResult first = Uninstall();
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(SnapshotDifferences(fresh, SnapshotMachine(machine_), kLeftByDesign), "") << first.out;
  EXPECT_EQ(Uninstall().exitCode, 2);
}

struct LaterChange {
  const char* name;
  void (*change)(UninstallTest& test);
  std::vector<std::string> left;     // the "left:" lines
  std::vector<std::string> remains;  // what stays of the installation, besides kLeftByDesign
  std::string config;                // what CONFIG.SYS holds after the fresh machine's lines
};

class LaterChanges : public UninstallTest, public ::testing::WithParamInterface<LaterChange> {};

void PrintTo(const LaterChange& c, std::ostream* os) { *os << c.name; }

// Given a change the user made after the installation, the uninstaller should report it and leave
// it, and undo everything else.
TEST_P(LaterChanges, AreReportedAndLeft) {
  const LaterChange& c = GetParam();
  const MachineSnapshot fresh = SnapshotMachine(machine_);
  const std::string freshConfig = ReadHostFile(File("C:\\CONFIG.SYS"));
  InstallDemo();
  c.change(*this);
  const RunResult r = Uninstall();
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(LeftLines(r.out), c.left) << r.out;
  std::vector<std::string> ignore = kLeftByDesign;
  ignore.insert(ignore.end(), c.remains.begin(), c.remains.end());
  ignore.push_back("C/CONFIG.SYS");
  EXPECT_EQ(SnapshotDifferences(fresh, SnapshotMachine(machine_), ignore), "") << r.out;
  EXPECT_EQ(ReadHostFile(File("C:\\CONFIG.SYS")), freshConfig + c.config);
  for (const std::string& path : c.remains) {
    EXPECT_TRUE(HostFileExists(machine_ + "/" + path)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaterChanges,
    ::testing::Values(
        LaterChange{"ReadOnlyFile",
                    [](UninstallTest& t) {
                      ASSERT_EQ(chmod(t.File("C:\\VORN\\readme.txt").c_str(), 0444), 0);
                    },
                    {"C:\\VORN\\readme.txt stays: it is read-only",
                     "folder C:\\VORN stays: it still holds what could not be removed "
                     "(readme.txt)"},
                    {"C/VORN", "C/VORN/readme.txt"},
                    ""},
        LaterChange{"FileAddedToAFolder",
                    [](UninstallTest& t) {
                      WriteHostFile(t.File("C:\\VORN\\bitmaps\\mine.bmp"), "the user's");
                    },
                    {"folder C:\\VORN\\bitmaps stays: it holds what the installation did not "
                     "write (mine.bmp)",
                     "folder C:\\VORN stays: it holds what the installation did not write "
                     "(bitmaps)"},
                    {"C/VORN", "C/VORN/bitmaps", "C/VORN/bitmaps/mine.bmp"},
                    ""},
        LaterChange{"ConfigSysLineEdited",
                    [](UninstallTest& t) {
                      const std::string path = t.File("C:\\CONFIG.SYS");
                      std::string config = ReadHostFile(path);
                      const std::string line = "DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n";
                      const size_t at = config.find(line);
                      ASSERT_NE(at, std::string::npos) << config;
                      config.replace(at, line.size(), "DEVICE=C:\\OS2\\QEBHELP.SYS /Q /V\r\n");
                      WriteHostFile(path, config);
                    },
                    {"C:\\CONFIG.SYS no longer holds the line the installation put in, "
                     "\"DEVICE=C:\\OS2\\QEBHELP.SYS /Q\" (it was changed or taken out since)"},
                    {},
                    "DEVICE=C:\\OS2\\QEBHELP.SYS /Q /V\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Damage {
  const char* name;
  void (*damage)(std::vector<std::string>* lines);  // the log's lines, without line ends
  const char* message;
};

class DamagedLog : public UninstallTest, public ::testing::WithParamInterface<Damage> {};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// Given a damaged install log, the uninstaller should name the damaged line, end with exit code 3
// and change nothing at all, the log included.
TEST_P(DamagedLog, ChangesNothing) {
  InstallDemo();
  const std::string log = ReadHostFile(LogPath());
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < log.size(); start = end + 2) {
    end = log.find("\r\n", start);
    lines.push_back(log.substr(start, end - start));
  }
  GetParam().damage(&lines);
  std::string damaged;
  for (const std::string& line : lines) damaged += line + "\r\n";
  WriteHostFile(LogPath(), damaged);
  const MachineSnapshot before = SnapshotMachine(machine_);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--dry-run"}, {"--list"}, {"--section", "1"}}) {
    const RunResult r = Uninstall(args);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.err, std::string("quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG is damaged at ") +
                         GetParam().message + ". Nothing was changed.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine_)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLog,
    ::testing::Values(Damage{"RecordWithoutItsComma",
                             [](std::vector<std::string>* lines) {
                               lines->insert(lines->begin() + 6, "<FileInst>C:\\VORN\\readme.txt");
                             },
                             "line 7: <FileInst> record without its comma"},
                      Damage{"SectionWithoutStart",
                             [](std::vector<std::string>* lines) {
                               ASSERT_EQ((*lines)[2], "<Start>");
                               lines->erase(lines->begin() + 2);
                             },
                             "line 3: the section of line 1 has no <Start> record"},
                      Damage{"LineOf20000Characters",
                             [](std::vector<std::string>* lines) {
                               lines->insert(lines->begin() + 5,
                                             "<FileInst>,C:\\VORN\\" + std::string(19981, 'x'));
                             },
                             "line 6: line of 20000 characters, longer than any record (16384)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Given a dry run, nothing should change, and the real run should then do exactly what the dry run
// said it would.
TEST_F(UninstallTest, DryRunSaysWhatTheRunDoes) {
  InstallDemo();
  const MachineSnapshot installed = SnapshotMachine(machine_);
  const RunResult dry = Uninstall({"--dry-run"});
  EXPECT_EQ(dry.exitCode, 0) << dry.out << dry.err;
  EXPECT_EQ(SnapshotDifferences(installed, SnapshotMachine(machine_)), "");

  std::string expected = dry.out.substr(dry.out.find('\n') + 1);
  for (const auto& [would, did] : std::vector<std::pair<std::string, std::string>>{
           {"would take ", "took "},
           {"would destroy ", "destroyed "},
           {"would delete ", "deleted "},
           {"would remove folder ", "removed folder "},
           {"Everything would be undone of section", "Undone: section"}}) {
    for (size_t at = expected.find(would); at != std::string::npos;
         at = expected.find(would, at + did.size())) {
      expected.replace(at, would.size(), did);
    }
  }
  const RunResult real = Uninstall();
  EXPECT_EQ(real.exitCode, 0) << real.err;
  EXPECT_EQ(real.out.substr(real.out.find('\n') + 1), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 25) << expected;
}

// Given an installation whose file could not be written (the process may write no file past
// 300 KiB, as a full disk would stop it) and that therefore deleted it and recorded the removal,
// and a file of the user's put at that path afterwards, the uninstaller should undo what the
// installation wrote and leave the user's file alone.
TEST_F(UninstallTest, FileRemovedByAFailedRunIsNotTakenBack) {
  const std::string dir = tmp_.path + "/failing";
  WriteHostFile(dir + "/misc/readme.txt", "read me\r\n");
  WriteHostFile(dir + "/main/USERDIR/small.txt", "small\r\n");
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteHostFile(dir + "/main/USERDIR/zbig.bin", big);
  const std::string installer =
      BuildInstaller(dir,
                     "product = \"Failing\"\nversion = \"1.0\"\ncaption = \"Installing\"\n"
                     "install_root = 'C:\\'\n\n[[package]]\nname = \"Misc\"\nfolder = \"misc\"\n\n"
                     "[[package]]\nname = \"Main\"\nfolder = \"main\"\n");
  // SIGXFSZ ignored: a write past the limit fails with EFBIG, which the system reports as a full
  // disk.
  const RunResult run =
      RunProgram({"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 300; exec \"$0\" /U", installer},
                 {{"QUARIX_MACHINE", machine_},
                  {"QUARIX_DISPLAY", "none"},
                  {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
  EXPECT_NE(run.out.find("Could not write \"C:\\VORN\\zbig.bin\": the disk is full.\n"),
            std::string::npos)
      << run.out;
  const std::string log = ReadHostFile(LogPath());
  EXPECT_NE(log.find("<FileInst>,C:\\VORN\\zbig.bin\r\n<FileRemoved>,C:\\VORN\\zbig.bin\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(HostFileExists(File("C:\\VORN\\zbig.bin")));

  WriteHostFile(File("C:\\VORN\\zbig.bin"), "the user's own file");
  const RunResult r = Uninstall();
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  // The failed run rolled itself back: small.txt went with it.
  EXPECT_NE(run.out.find("The installation was rolled back.\n"), std::string::npos) << run.out;
  EXPECT_NE(r.out.find("  C:\\VORN\\small.txt is gone already\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("zbig.bin is gone already"), std::string::npos) << r.out;
  EXPECT_EQ(LeftLines(r.out),
            std::vector<std::string>{
                "folder C:\\VORN stays: it holds what the installation did not write (zbig.bin)"});
  EXPECT_EQ(ReadHostFile(File("C:\\VORN\\zbig.bin")), "the user's own file");
}

// Given no log, or a section that is not there, the uninstaller should say so and end with exit
// code 2.
TEST_F(UninstallTest, NoLogOrNoSuchSection) {
  RunResult r = Uninstall();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG does not exist: nothing was installed "
            "here\n");
  InstallDemo();
  r = Uninstall({"--section", "2"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG holds 1 section(s), not 2\n");
  EXPECT_EQ(Uninstall({"--section", "0"}).exitCode, 2);
  EXPECT_EQ(Uninstall({"--bogus"}).exitCode, 2);
  EXPECT_EQ(
      RunProgram({BuildDir() + "/quarix-uninstall", "--machine", tmp_.path + "/none"}).exitCode, 2);
}

}  // namespace
}  // namespace quarix::testing
