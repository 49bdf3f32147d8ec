// Installing many machines the same way, end to end: the target directory (/T:), response files
// (/R:), the message log (/L1:), the wizard's choices written down (/W:) and replayed, the usage
// (/?), and the progress line an unattended run draws on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/machine_snapshot.h"
#include "testing/programs.h"
#include "testing/terminal_screen.h"

namespace quarix::testing {
namespace {

constexpr char kFinished[] = "Installation finished. Please reboot to activate new driver.";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The product's setup command: records how it was called, from where, in the boot drive's root.
constexpr char kSetupCmd[] = "@echo off\r\necho %0 %1 %2> C:\\SETUP.RUN\r\n";

// An installer whose user files, desktop objects and setup command all hang on %USERPATH%.
constexpr char kManifest[] = R"(product = "Fleet Product"
version = "2.5"
caption = "Installing Fleet Product"
install_root = 'C:\'
config_lines = ['DEVICE=%BOOTDRIVE%:\OS2\FLEET.SYS']

[[folder]]
title = "Fleet"
location = "<WP_DESKTOP>"
object_id = "<FLEET_FOLDER>"
setup = ""

[[program]]
title = "Fleet Tool"
exe = '%USERPATH%\bin\tool.exe'
location = "<FLEET_FOLDER>"
object_id = "<FLEET_TOOL>"
setup = 'STARTUPDIR=%USERPATH%;'

[[shadow]]
title = "Read Me"
target = '%USERPATH%\readme.txt'
location = "<FLEET_FOLDER>"
object_id = "<FLEET_README>"

[[package]]
name = "Misc"
folder = "misc"

[[package]]
name = "Main"
folder = "main"
)";

class FleetInstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string d = dir_->path;
    WriteHostFile(d + "/misc/driver.tab", "; no adapters\r\n");
    WriteHostFile(d + "/main/USERDIR/readme.txt", "read me\r\n");
    WriteHostFile(d + "/main/USERDIR/bin/tool.exe", std::string(20000, 'x'));
    WriteHostFile(d + "/main/USERDIR/disk/setup.cmd", kSetupCmd);
    WriteHostFile(d + "/main/os2/fleet.sys", "driver");
    installer_ = new std::string(BuildInstaller(d, kManifest));
  }
  static void TearDownTestSuite() {
    delete installer_;
    delete dir_;
  }

  // A fresh machine with drives C and D, both with room, and no PCI services.
  std::string NewMachine() {
    const std::string m =
        MakeMachine(tmp_.path + "/machine" + std::to_string(count_++), {"--drives", "CD"});
    SetMachineKey(m, "oemhlp", "none");
    SetMachineKey(m, "free.C", "500");
    SetMachineKey(m, "free.D", "300");
    return m;
  }
  RunResult Install(const std::string& machine, const std::vector<std::string>& args) {
    return RunInstaller(*installer_, machine, args, {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  }
  static std::string File(const std::string& machine, const std::string& os2) {
    return MachineFile(machine, os2);
  }
  static bool Exists(const std::string& machine, const std::string& os2) {
    return HostFileExists(File(machine, os2));
  }
  static std::string Log(const std::string& machine) {
    const std::string path = File(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  }
  // The log's records of directories and files, in order.
  static std::vector<std::string> FileRecords(const std::string& machine) {
    std::vector<std::string> records;
    for (const std::string& line : Lines(Log(machine))) {
      if (line.rfind("<NewDir>", 0) == 0 || line.rfind("<FileInst>", 0) == 0) {
        records.push_back(line);
      }
    }
    return records;
  }

  static TempDir* dir_;
  static std::string* installer_;
  TempDir tmp_;
  int count_ = 0;
};

TempDir* FleetInstallTest::dir_ = nullptr;
std::string* FleetInstallTest::installer_ = nullptr;

// Given /T: naming a directory on drive D:, the user files, their log records, the desktop objects
// and the setup command should all follow it; the files of the installation root stay on the boot
// drive, and nothing lands in C:\VORN.
TEST_F(FleetInstallTest, TargetOnAnotherDrive) {
  const std::string m = NewMachine();
  const RunResult r = Install(m, {"/U", "/T:d:\\Apps\\Fleet\\"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out).back(), kFinished);

  EXPECT_EQ(ReadHostFile(File(m, "D:\\Apps\\Fleet\\readme.txt")), "read me\r\n");
  EXPECT_TRUE(Exists(m, "D:\\Apps\\Fleet\\bin\\tool.exe"));
  EXPECT_TRUE(Exists(m, "C:\\OS2\\fleet.sys"));
  EXPECT_FALSE(Exists(m, "C:\\VORN"));
  EXPECT_EQ(FileRecords(m),
            (std::vector<std::string>{
                "<NewDir>,D:\\Apps", "<NewDir>,D:\\Apps\\Fleet", "<NewDir>,D:\\Apps\\Fleet\\bin",
                "<FileInst>,D:\\Apps\\Fleet\\bin\\tool.exe",
                "<FileInst>,D:\\Apps\\Fleet\\disk\\setup.cmd",
                "<FileInst>,D:\\Apps\\Fleet\\readme.txt", "<FileInst>,C:\\os2\\fleet.sys"}));
  const std::string log = Log(m);
  EXPECT_NE(log.find("<WPSProgramAdd>,Fleet Tool,D:\\Apps\\Fleet\\bin\\tool.exe,"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("<WPSShadowAdd>,Read Me,D:\\Apps\\Fleet\\readme.txt,"), std::string::npos);

  const std::string desktop = MachineDesktop(m);
  EXPECT_NE(desktop.find("EXENAME=D:\\Apps\\Fleet\\bin\\tool.exe;"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("STARTUPDIR=D:\\Apps\\Fleet;"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("SHADOWID=D:\\Apps\\Fleet\\readme.txt;"), std::string::npos) << desktop;
  EXPECT_EQ(desktop.find("VORN"), std::string::npos) << desktop;
  EXPECT_EQ(ReadHostFile(File(m, "C:\\SETUP.RUN")), "D:\\Apps\\Fleet\\disk\\setup.cmd qeb /u\r\n");
}

// Given a target the destination check refuses, the run should say why and end with exit code 1
// before anything is written: the machine is as it was, to the byte.
TEST_F(FleetInstallTest, BadTargetsChangeNothing) {
  const std::string tooLong = "C:\\" + std::string(397, 'v');
  struct Case {
    std::string target;
    std::string message;
  } cases[] = {
      {"VORN",
       "\"VORN\" is not a full path. Please enter the destination directory with its drive, for "
       "example C:\\VORN."},
      {"", "Please enter the destination directory, for example C:\\VORN."},
      {"Q:\\VORN",
       "Drive Q: cannot take the installation: it does not exist or has less than 15 megabytes "
       "free. Please choose another drive."},
      {tooLong, "The destination directory is too long: it may have at most 399 characters."},
      {"C:\\CONFIG.SYS\\VORN",
       "C:\\CONFIG.SYS is a file, so the destination directory cannot be made there. Please choose "
       "another destination directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 20));
    const std::string m = NewMachine();
    const MachineSnapshot before = SnapshotMachine(m);
    const RunResult r = Install(m, {"/U", "/T:" + c.target});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "The directory of /T: is refused: " + c.message + "\n");
    EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m)), "");
  }
}

// Given a response file with each key, the run should install where Target says, run the setup
// command or not as ActivateDriver says, and restart at the end through the DOS$ device when Reboot
// says so; /T: on the command line wins over Target.
TEST_F(FleetInstallTest, ResponseFileWithEachKey) {
  struct Case {
    std::string responses;
    std::vector<std::string> extraArgs;
    std::string installedReadme;  // where the user files went
    bool setupRan;
    bool rebooted;
  } cases[] = {
      {"; the fleet's answers\r\nTarget = D:\\FLEET\r\nActivateDriver = No\r\nReboot = Yes\r\n",
       {},
       "D:\\FLEET\\readme.txt",
       false,
       true},
      {"target=D:\\FLEET\nactivatedriver=yes\nreboot=no\n",
       {},
       "D:\\FLEET\\readme.txt",
       true,
       false},
      {"Target = D:\\FLEET\r\n", {"/T:C:\\OTHER"}, "C:\\OTHER\\readme.txt", true, false},
      {"ActivateDriver = No\r\n", {}, "C:\\VORN\\readme.txt", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses);
    const std::string m = NewMachine();
    WriteHostFile(m + "/C/FLEET.RSP", c.responses);
    std::vector<std::string> args = {"/U", "/R:C:\\FLEET.RSP"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const RunResult r = Install(m, args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Lines(r.out).back(), kFinished);
    EXPECT_EQ(ReadHostFile(File(m, c.installedReadme)), "read me\r\n");
    EXPECT_EQ(Exists(m, "C:\\SETUP.RUN"), c.setupRan);
    EXPECT_EQ(HostFileExists(m + "/reboot.log"), c.rebooted);
    // Desktop objects and CONFIG.SYS are made either way.
    EXPECT_NE(MachineDesktop(m).find("<FLEET_TOOL>"), std::string::npos);
    EXPECT_NE(ReadHostFile(m + "/C/CONFIG.SYS").find("DEVICE=C:\\OS2\\FLEET.SYS"),
              std::string::npos);
  }
}

// Given a response file that cannot be used, the run should say which file, line and key, and end
// with exit code 1 before anything is written.
TEST_F(FleetInstallTest, ResponseFileRefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::string responses;  // empty: no file at all
    std::string message;
  } cases[] = {
      {"unknown key", "Target = D:\\FLEET\r\nActivate = No\r\n",
       "Response file C:\\FLEET.RSP, line 2: unknown key \"Activate\" (the keys are Target, "
       "ActivateDriver and Reboot)."},
      {"bad value", "Reboot = later\r\n",
       "Response file C:\\FLEET.RSP, line 1: the value of Reboot must be Yes or No, not "
       "\"later\"."},
      {"repeated key", "Target = D:\\FLEET\r\n; again\r\ntarget = D:\\FLEET\r\n",
       "Response file C:\\FLEET.RSP, line 3: the key Target is given again (first on line 1)."},
      {"missing file", "", "The response file C:\\FLEET.RSP cannot be read: it does not exist."},
      {"target refused", "\r\nTarget = Q:\\FLEET\r\n",
       "Response file C:\\FLEET.RSP, line 2: the directory of Target is refused: Drive Q: cannot "
       "take the installation: it does not exist or has less than 15 megabytes free. Please "
       "choose another drive."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string m = NewMachine();
    if (!c.responses.empty()) WriteHostFile(m + "/C/FLEET.RSP", c.responses);
    const MachineSnapshot before = SnapshotMachine(m);
    const RunResult r = Install(m, {"/U", "/R:C:\\FLEET.RSP"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, c.message + "\n");
    EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m)), "");
  }
}

// Given a switch given twice or written without its value, the run should say so and end with exit
// code 1 before anything is written.
TEST_F(FleetInstallTest, SwitchRefusalsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"/U", "/T:D:\\A", "-t:D:\\B"}, "The switch /T: is given more than once."},
      {{"/U", "/T"}, "The switch \"/T\" needs a \":\" and a value, as in /T:D:\\APPS\\VORN."},
      {{"/U", "/W:C:\\A.RSP"},
       "The switch /W: records the choices made in the wizard; it cannot be used with /U."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string m = NewMachine();
    const MachineSnapshot before = SnapshotMachine(m);
    const RunResult r = Install(m, c.args);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, c.message + "\n");
    EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m)), "");
  }
}

// The lines of a message log: each a time stamp and a text; the texts, in order.
std::vector<std::string> LoggedTexts(const std::string& log) {
  std::vector<std::string> texts;
  const std::regex stamped("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)");
  for (const std::string& line : Lines(log)) {
    std::smatch match;
    if (!std::regex_match(line, match, stamped)) return {"not stamped: " + line};
    texts.push_back(match[1]);
  }
  return texts;
}

// Given /L1:, a successful run, a failed run and a refused one should each append their start
// line, every console line they printed, and their exit code, to the same file, with CR LF line
// ends; the console's lines stay exactly as without the log.
TEST_F(FleetInstallTest, MessageLogAfterSuccessAndFailure) {
  const std::string m = NewMachine();
  const RunResult ok = Install(m, {"/U", "/L1:C:\\FLEET.LOG"});
  ASSERT_EQ(ok.exitCode, 0) << ok.out << ok.err;
  std::vector<std::string> expected = {"Started: setup.exe /U /L1:C:\\FLEET.LOG"};
  for (const std::string& line : Lines(ok.out)) expected.push_back(line);
  expected.push_back("Exit code 0");
  ASSERT_EQ(expected.size(), 5u);  // the PCI message, installing, finished
  EXPECT_EQ(LoggedTexts(ReadHostFile(m + "/C/FLEET.LOG")), expected);

  // A run that fails: the user directory is a file, so nothing can be extracted into it.
  const std::string failing = NewMachine();
  WriteHostFile(failing + "/C/FLEET.LOG", "");
  WriteHostFile(failing + "/C/VORN", "in the way");
  const RunResult failed = Install(failing, {"/U", "-L1:c:\\fleet.log"});
  EXPECT_EQ(failed.exitCode, 5) << failed.out;
  // And a run refused before it began, into the same log.
  const RunResult refused = Install(failing, {"/U", "-L1:c:\\fleet.log", "/T:VORN"});
  EXPECT_EQ(refused.exitCode, 1);
  expected = {"Started: setup.exe /U -L1:c:\\fleet.log"};
  for (const std::string& line : Lines(failed.out)) expected.push_back(line);
  expected.push_back("Exit code 5");
  expected.push_back("Started: setup.exe /U -L1:c:\\fleet.log /T:VORN");
  expected.push_back(Lines(refused.out).at(0));
  expected.push_back("Exit code 1");
  const std::string log = ReadHostFile(failing + "/C/FLEET.LOG");
  EXPECT_EQ(LoggedTexts(log), expected) << log;
  EXPECT_NE(failed.out.find("User aborted installation!\n"), std::string::npos) << failed.out;
  EXPECT_EQ(Count(log, "\r\n"), Count(log, "\n"));
}

// Given a log that cannot be written, the run should say so once on its console and install all
// the same, ending with exit code 0.
TEST_F(FleetInstallTest, MessageLogThatCannotBeWrittenDoesNotFailTheRun) {
  const std::string m = NewMachine();
  const RunResult r = Install(m, {"/U", "/L1:C:\\NOFOLDER\\FLEET.LOG"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "The log file C:\\NOFOLDER\\FLEET.LOG cannot be written (its folder does not exist); "
            "the installation goes on without it.");
  EXPECT_EQ(lines.back(), kFinished);
  EXPECT_TRUE(Exists(m, "C:\\VORN\\readme.txt"));
  // A log named like the install log is refused before it could spoil it.
  const MachineSnapshot before = SnapshotMachine(m);
  const RunResult spoil = Install(m, {"/U", "/L1:C:\\OS2\\INSTALL\\QUARIX.LOG"});
  EXPECT_EQ(spoil.exitCode, 1);
  EXPECT_EQ(spoil.out,
            "The switch /L1: names C:\\OS2\\INSTALL\\QUARIX.LOG, a file the installer writes "
            "itself; please name another file.\n");
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m)), "");
}

// Given /? in either mode, the usage should be printed and the program end with exit code 0
// without looking at any machine: the default machine, which any other run makes on first use, is
// not made.
TEST_F(FleetInstallTest, UsageTouchesNoMachine) {
  const std::string xdg = tmp_.path + "/xdg";
  const std::map<std::string, std::string> env = {
      {"QUARIX_MACHINE", ""}, {"XDG_DATA_HOME", xdg}, {"QUARIX_DISPLAY", "none"}};
  for (const char* usage : {"/?", "-?"}) {
    for (bool unattended : {false, true}) {
      std::vector<std::string> argv = {*installer_};
      if (unattended) argv.push_back("/U");
      argv.push_back(usage);
      const RunResult r = RunProgram(argv, env);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(
          r.out.rfind("Usage: setup.exe [/U] [/T:path] [/R:file] [/L1:file] [/W:file] [/?]\n", 0),
          0u)
          << r.out;
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(std::filesystem::exists(xdg)) << usage;
    }
  }
  // The same run without /? makes the default machine: the check above can see it.
  RunProgram({*installer_, "/U", "/T:VORN"}, env);
  EXPECT_TRUE(std::filesystem::exists(xdg + "/quarix/machine"));
}

// ---- The wizard's choices, written down and replayed.

class WizardChoicesTest : public ::testing::Test {
 protected:
  // A machine for the demo installer's wizard: a supported display adapter (no message on the
  // welcome page), no FTP library (no update pages), room on C: and D:.
  std::string NewMachine(const std::string& name) {
    const std::string m = MakeMachine(dir_.path + "/" + name, {"--drives", "CD"});
    WriteHostFile(m + "/pci.txt", "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    SetMachineKey(m, "oemhlp", "pci.txt");
    SetMachineKey(m, "ftpapi", "no");
    SetMachineKey(m, "free.C", "500");
    SetMachineKey(m, "free.D", "300");
    return m;
  }
  RunResult Wizard(const std::string& machine, const std::vector<std::string>& args,
                   const std::string& script) {
    WriteHostFile(dir_.path + "/user.script", script);
    transcript_ = dir_.path + "/transcript" + std::to_string(runs_++) + ".txt";
    return RunInstaller(Demo(), machine, args,
                        {{"QUARIX_DISPLAY", "script:" + dir_.path + "/user.script"},
                         {"QUARIX_TRANSCRIPT", transcript_},
                         {"QUARIX_SCRIPT_TIMEOUT", "5"}});
  }
  static std::string Demo() { return BuildDir() + "/demo/vorn-setup.exe"; }
  std::string Transcript() { return HostFileExists(transcript_) ? ReadHostFile(transcript_) : ""; }
  static std::vector<std::string> FileRecords(const std::string& machine) {
    std::vector<std::string> records;
    for (const std::string& line :
         Lines(ReadHostFile(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG")))) {
      if (line.rfind("<NewDir>", 0) == 0 || line.rfind("<FileInst>", 0) == 0) {
        records.push_back(line);
      }
    }
    return records;
  }
  // Whether the product's setup command ran (it writes to the machine's session log).
  static bool SetupRan(const std::string& machine) {
    return HostFileExists(machine + "/sessions.log");
  }

  TempDir dir_;
  std::string transcript_;
  int runs_ = 0;
};

// The script of a Custom installation that leaves the destination page's proposal, the driver
// options' and the finish page's choices as they are, then presses Finish.
constexpr char kCustomAsProposed[] =
    "expect 330\nclick 371\n"
    "expect 331\ncheck 361 1\nclick 371\n"
    "expect 336\ncheck 363 1\nclick 371\n"
    "expect 337\nclick 371\n"
    "expect 338\nclick 371\n"
    "expect 339\nclick 371\n"
    "expect 341\nclick 371\n";

// Given a wizard installation with /W: (Custom into D:\APPS\VORN, the current display driver left
// active, reboot now), the response file should record those choices; "/U /R:" with it on a fresh
// machine should then write the same records of directories and files, leave the setup command out
// as the wizard did, and restart the machine as Finish did.
TEST_F(WizardChoicesTest, WizardChoicesReplayedUnattended) {
  const std::string first = NewMachine("first");
  std::filesystem::create_directories(first + "/C/FLEET");
  const RunResult wizard = Wizard(first, {"/W:C:\\FLEET\\VORN.RSP"},
                                  "expect 330\nclick 371\n"
                                  "expect 331\ncheck 361 1\nclick 371\n"
                                  "expect 336\ncheck 363 1\nclick 371\n"
                                  "expect 337\ntype 367 d:\\apps\\vorn\\\nclick 371\n"
                                  "expect 338\ncheck 363 1\nclick 371\n"
                                  "expect 339\nclick 371\n"
                                  "expect 341\ncheck 362 1\nclick 371\n");
  ASSERT_EQ(wizard.exitCode, 0) << wizard.err << Transcript();
  EXPECT_TRUE(HostFileExists(first + "/reboot.log"));
  EXPECT_FALSE(SetupRan(first));
  const std::string responses = ReadHostFile(first + "/C/FLEET/VORN.RSP");
  EXPECT_EQ(responses,
            "; Marowin VORN Graphics 3.0: the choices made in the wizard.\r\n"
            "; Install the same way with /U /R:C:\\FLEET\\VORN.RSP\r\n"
            "Target = D:\\apps\\vorn\r\n"
            "ActivateDriver = No\r\n"
            "Reboot = Yes\r\n");

  const std::string second = NewMachine("second");
  WriteHostFile(second + "/C/FLEET/VORN.RSP", responses);
  const RunResult replay = RunInstaller(Demo(), second, {"/U", "/R:C:\\FLEET\\VORN.RSP"});
  ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
  EXPECT_EQ(Lines(replay.out).back(), kFinished);
  const std::vector<std::string> records = FileRecords(second);
  EXPECT_EQ(records, FileRecords(first));
  EXPECT_NE(std::find(records.begin(), records.end(), "<FileInst>,D:\\apps\\vorn\\vxoption.exe"),
            records.end());
  EXPECT_FALSE(SetupRan(second));
  EXPECT_TRUE(HostFileExists(second + "/reboot.log"));
}

// Given Express with the setup command left in and no restart, the recorded file should say so,
// and its replay should run the setup command as the wizard did; closing the finish page instead
// of Finish records the same.
TEST_F(WizardChoicesTest, ExpressRecordedAndReplayed) {
  for (const std::string finish : {"click 371\n", "close\n"}) {
    SCOPED_TRACE(finish);
    const std::string first = NewMachine("first" + std::to_string(runs_));
    const RunResult wizard = Wizard(first, {"-w:C:\\VORN.RSP"},
                                    "expect 330\nclick 371\n"
                                    "expect 331\ncheck 361 1\nclick 371\n"
                                    "expect 336\nclick 371\n"
                                    "expect 339\nclick 371\n"
                                    "expect 341\n" +
                                        finish);
    ASSERT_EQ(wizard.exitCode, 0) << wizard.err << Transcript();
    EXPECT_TRUE(SetupRan(first));
    const std::string responses = ReadHostFile(first + "/C/VORN.RSP");
    EXPECT_NE(responses.find("\r\nTarget = C:\\VORN\r\nActivateDriver = Yes\r\nReboot = No\r\n"),
              std::string::npos)
        << responses;

    const std::string second = NewMachine("second" + std::to_string(runs_));
    WriteHostFile(second + "/C/VORN.RSP", responses);
    const RunResult replay = RunInstaller(Demo(), second, {"/U", "/R:C:\\VORN.RSP"});
    ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_EQ(FileRecords(second), FileRecords(first));
    EXPECT_TRUE(SetupRan(second));
    EXPECT_FALSE(HostFileExists(second + "/reboot.log"));
  }
}

// Given a run that did not finish, no response file should be written: there is nothing to replay.
// Given one that cannot be written, Finish should say so and the wizard end with exit code 1.
TEST_F(WizardChoicesTest, NothingRecordedAfterAFailureAndAFailedWriteIsTold) {
  const std::string failing = NewMachine("failing");
  WriteHostFile(failing + "/C/VORN", "in the way of the user directory");
  const RunResult failed = Wizard(failing, {"/W:C:\\VORN.RSP"},
                                  "expect 330\nclick 371\n"
                                  "expect 331\ncheck 361 1\nclick 371\n"
                                  "expect 336\nclick 371\n"
                                  "expect 339\nclick 371\n"
                                  "answer ok\nanswer ok\nanswer no\n"
                                  "expect 341\nclick 371\n");
  EXPECT_EQ(failed.exitCode, 5) << failed.err << Transcript();
  EXPECT_FALSE(HostFileExists(failing + "/C/VORN.RSP"));

  const std::string m = NewMachine("unwritable");
  const RunResult r = Wizard(m, {"/W:C:\\NOFOLDER\\VORN.RSP"},
                             "expect 330\nclick 371\n"
                             "expect 331\ncheck 361 1\nclick 371\n"
                             "expect 336\nclick 371\n"
                             "expect 339\nclick 371\n"
                             "expect 341\nclick 371\nanswer ok\n");
  EXPECT_EQ(r.exitCode, 1) << r.err << Transcript();
  EXPECT_NE(Transcript().find("The choices could not be written to the response file "
                              "C:\\NOFOLDER\\VORN.RSP: its folder does not exist."),
            std::string::npos)
      << Transcript();
  EXPECT_TRUE(HostFileExists(MachineFile(m, "C:\\VORN\\vxoption.exe")));
}

// Given /T: in wizard mode, the destination page should propose it and Express should install
// there; given a response file, the driver options and the finish page should start from its
// choices, so that pressing on installs into its Target without the setup command and restarts.
TEST_F(WizardChoicesTest, SwitchesPresetTheWizard) {
  const std::string custom = NewMachine("custom");
  RunResult r = Wizard(custom, {"/T:D:\\TARGET"}, kCustomAsProposed);
  ASSERT_EQ(r.exitCode, 0) << r.err << Transcript();
  EXPECT_NE(Transcript().find("text 367 D:\\TARGET\n"), std::string::npos) << Transcript();
  EXPECT_TRUE(HostFileExists(MachineFile(custom, "D:\\TARGET\\vxoption.exe")));
  EXPECT_TRUE(SetupRan(custom));  // the driver options' default stands
  EXPECT_FALSE(HostFileExists(custom + "/reboot.log"));

  const std::string express = NewMachine("express");
  r = Wizard(express, {"/T:D:\\TARGET"},
             "expect 330\nclick 371\n"
             "expect 331\ncheck 361 1\nclick 371\n"
             "expect 336\nclick 371\n"
             "expect 339\nclick 371\n"
             "expect 341\nclick 371\n");
  ASSERT_EQ(r.exitCode, 0) << r.err << Transcript();
  EXPECT_TRUE(HostFileExists(MachineFile(express, "D:\\TARGET\\vxoption.exe")));
  EXPECT_FALSE(HostFileExists(MachineFile(express, "C:\\VORN")));

  const std::string preset = NewMachine("preset");
  WriteHostFile(preset + "/C/PRESET.RSP",
                "Target = D:\\PRESET\r\nActivateDriver = No\r\nReboot = Yes\r\n");
  r = Wizard(preset, {"/R:C:\\PRESET.RSP"}, kCustomAsProposed);
  ASSERT_EQ(r.exitCode, 0) << r.err << Transcript();
  EXPECT_NE(Transcript().find("text 367 D:\\PRESET\n"), std::string::npos) << Transcript();
  EXPECT_TRUE(HostFileExists(MachineFile(preset, "D:\\PRESET\\vxoption.exe")));
  EXPECT_FALSE(SetupRan(preset));
  EXPECT_TRUE(HostFileExists(preset + "/reboot.log"));
}

// Given a refused target in wizard mode, a message box should say why and the wizard end with exit
// code 1 before its first page, with nothing written.
TEST_F(WizardChoicesTest, RefusedTargetEndsBeforeTheFirstPage) {
  const std::string m = NewMachine("refused");
  const MachineSnapshot before = SnapshotMachine(m);
  const RunResult r = Wizard(m, {"/T:Q:\\VORN", "/L1:C:\\WIZARD.LOG"}, "answer ok\n");
  EXPECT_EQ(r.exitCode, 1) << r.err << Transcript();
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("] The directory of /T: is refused: Drive Q: cannot take the "
                            "installation"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("dialog 330"), std::string::npos) << transcript;
  // The message log is the one file written: it has the message box's text and the exit code.
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m), {"C/WIZARD.LOG"}), "");
  const std::vector<std::string> logged = LoggedTexts(ReadHostFile(m + "/C/WIZARD.LOG"));
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[1].rfind("The directory of /T: is refused: Drive Q:", 0), 0u) << logged[1];
  EXPECT_EQ(logged[2], "Exit code 1");
}

// ---- The progress line on a terminal.

struct TerminalRun {
  int exitCode = -1;
  std::string output;  // everything the terminal received
  double seconds = 0;  // from the start to the end of the program
};

// Runs argv with standard output on a pseudo-terminal of `columns` columns (standard input and
// error on /dev/null), the current environment plus `env`, and collects what the terminal gets.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env, int columns) {
  TerminalRun run;
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty failed";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, slave);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ChildEnvironment environment(env);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  if (spawned != 0) {
    close(master);
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  // Read until the terminal's other side is closed by the program's end (EIO), for at most 120 s.
  char buffer[4096];
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 120000) <= 0) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The pieces of the terminal's output that a carriage return began and that were drawn over: the
// progress line's drawings.
std::vector<std::string> Drawings(const std::string& output) {
  std::vector<std::string> drawings;
  for (size_t at = output.find('\r'); at != std::string::npos; at = output.find('\r', at + 1)) {
    const size_t end = output.find_first_of("\r\n", at + 1);
    std::string piece = output.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    piece.erase(piece.find_last_not_of(' ') + 1);  // what a shorter drawing blanked out
    if (piece.find(" files") != std::string::npos) drawings.push_back(piece);
  }
  return drawings;
}

class TerminalProgressTest : public ::testing::Test {
 protected:
  // An installer of 2,000 files of 1 KiB, so that the run takes long enough to draw several times.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string d = dir_->path;
    WriteHostFile(d + "/misc/driver.tab", "; no adapters\r\n");
    for (int i = 0; i < 2000; ++i) {
      WriteHostFile(d + "/main/USERDIR/data/f" + std::to_string(i) + ".dat",
                    std::string(1024, static_cast<char>('a' + i % 26)));
    }
    installer_ = new std::string(BuildInstaller(d, R"(product = "Many Files"
version = "1.0"
caption = "Installing Many Files"
install_root = 'C:\'
[[package]]
name = "Misc"
folder = "misc"
[[package]]
name = "Main"
folder = "main"
)"));
  }
  static void TearDownTestSuite() {
    delete installer_;
    delete dir_;
  }
  // A machine without PCI services, and without the command processor: the setup command fails,
  // and its message comes while the progress line stands on the terminal.
  std::string NewMachine() {
    const std::string m = MakeMachine(tmp_.path + "/machine" + std::to_string(count_++));
    SetMachineKey(m, "oemhlp", "none");
    std::filesystem::remove(m + "/C/OS2/CMD.EXE");
    return m;
  }

  static TempDir* dir_;
  static std::string* installer_;
  TempDir tmp_;
  int count_ = 0;
};

TempDir* TerminalProgressTest::dir_ = nullptr;
std::string* TerminalProgressTest::installer_ = nullptr;

// Given a terminal on standard output, the run should draw its progress (files and bytes of the
// total) on one line, no more than five times a second (and once more for the last file and after
// each message), never wider than the terminal, and clear it at the end: what the person sees is
// exactly the lines a pipe gets, the setup command's message in the middle included. A pipe gets
// nothing of the progress line.
TEST_F(TerminalProgressTest, OnATerminalOnlyAndNeverInTheWay) {
  const RunResult piped = RunInstaller(*installer_, NewMachine(), {"/U"});
  ASSERT_EQ(piped.exitCode, 0) << piped.out << piped.err;
  EXPECT_EQ(piped.out.find('\r'), std::string::npos) << piped.out;
  EXPECT_EQ(piped.out.find(" files, "), std::string::npos) << piped.out;
  const std::vector<std::string> lines = Lines(piped.out);
  ASSERT_EQ(lines.size(), 4u) << piped.out;
  EXPECT_EQ(lines[1], "Installing files...");
  EXPECT_EQ(lines[2].rfind("Error 2 while attempting to run SETUP.CMD!", 0), 0u) << lines[2];

  const TerminalRun run =
      RunOnTerminal({*installer_, "/U"}, {{"QUARIX_MACHINE", NewMachine()}}, 60);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TerminalScreen(run.output), lines) << run.output;

  const std::vector<std::string> drawings = Drawings(run.output);
  ASSERT_FALSE(drawings.empty()) << run.output;
  EXPECT_EQ(drawings.front(), "0 of 2000 files, 0 bytes of 2.0 MiB (0%)");
  EXPECT_NE(
      std::find(drawings.begin(), drawings.end(), "2000 of 2000 files, 2.0 MiB of 2.0 MiB (100%)"),
      drawings.end());
  // The first drawing, one each 200 ms, the last file's, and the one after the setup message.
  EXPECT_LE(drawings.size(), static_cast<size_t>(run.seconds * 5) + 3) << run.seconds << " s\n"
                                                                       << run.output;
  for (const std::string& drawing : drawings) EXPECT_LT(drawing.size(), 60u) << drawing;
}

}  // namespace
}  // namespace quarix::testing
