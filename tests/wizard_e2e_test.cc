// The demo installer's wizard end to end on the headless script display: the paths through the
// pages, Back and Exit, the destination page's browsing, the viewer, the overwrite prompt's Cancel
// and the clean-up question, Finish with and without a reboot, and the install log a wizard
// installation writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/ftp_server.h"
#include "testing/integrity.h"
#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class WizardE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NewMachine("machine");
    script_ = dir_.path + "/user.script";
    transcript_ = dir_.path + "/transcript.txt";
  }
  void NewMachine(const std::string& name) {
    machine_ = MakeMachine(dir_.path + "/" + name, {"--drives", "CD"});
    // A display adapter the demo's driver table supports: the welcome page shows no message.
    WriteHostFile(machine_ + "/pci.txt",
                  "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    SetMachineKey(machine_, "oemhlp", "pci.txt");
    SetMachineKey(machine_, "ftpapi", "no");
    SetMachineKey(machine_, "free.C", "500");
    SetMachineKey(machine_, "free.D", "300");
  }

  RunResult Run(const std::string& script) {
    WriteHostFile(script_, script);
    if (HostFileExists(transcript_)) std::filesystem::remove(transcript_);
    return RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine_, {},
                        {{"QUARIX_DISPLAY", "script:" + script_},
                         {"QUARIX_TRANSCRIPT", transcript_},
                         {"QUARIX_SCRIPT_TIMEOUT", "5"}});
  }
  std::string Transcript() { return HostFileExists(transcript_) ? ReadHostFile(transcript_) : ""; }
  // The pages shown, in order.
  std::string Pages() {
    std::string pages;
    for (const std::string& line : Lines(Transcript())) {
      if (line.rfind("dialog 3", 0) == 0) pages += (pages.empty() ? "" : " ") + line.substr(7, 3);
    }
    return pages;
  }
  std::string Log() {
    const std::string path = MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  }
  // The records of the log's last section, one a line, without line ends.
  std::vector<std::string> LastSection() {
    std::vector<std::string> section;
    for (const std::string& line : Lines(Log())) {
      if (!line.empty() && line[0] == '[') section.clear();
      section.push_back(line);
    }
    return section;
  }
  bool Exists(const std::string& os2Path) { return HostFileExists(MachineFile(machine_, os2Path)); }
  // The text control `id` was last given in the transcript ("" when none).
  std::string LastText(const std::string& id) {
    std::string last;
    for (const std::string& line : Lines(Transcript())) {
      if (line.rfind("text " + id + " ", 0) == 0) last = line.substr(6 + id.size());
    }
    return last;
  }

  TempDir dir_;
  std::string machine_, script_, transcript_;
};

// The script of the shortest path: licence accepted, Express.
constexpr char kToFinish[] =
    "expect 330\nclick 371\n"
    "expect 331\ncheck 361 1\nclick 371\n"
    "expect 336\nclick 371\n"
    "expect 339\nclick 371\n"
    "expect 341\n";

// Given no FTP library and the licence first refused, the wizard should go welcome, licence (with
// the message that says what to do), type, ready, progress, finish (with its own texts); install
// the files, create the desktop objects, edit CONFIG.SYS, and write a section without
// "<Unattended>" whose desktop and CONFIG.SYS records follow the files and which ends with one
// "<End>".
TEST_F(WizardE2eTest, ExpressWithoutFtpFromWelcomeToFinish) {
  RunResult r =
      Run("expect 330\nclick 371\n"
          "expect 331\nclick 371\nanswer ok\ncheck 361 1\nclick 371\n"
          "expect 336\nclick 371\n"
          "expect 339\nclick 371\n"
          "expect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Pages(), "330 331 336 339 340 341");
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("text 349 Welcome to Marowin VORN Graphics \n"), std::string::npos);
  EXPECT_NE(transcript.find("msgbox [Installing Marowin VORN Graphics] To continue, please read "
                            "the license agreement and tick the box \"I have read and agree to the "
                            "terms of this license agreement.\"\nscript answer ok"),
            std::string::npos)
      << transcript;
  // A finished run keeps the finish page's own texts.
  EXPECT_EQ(transcript.find("text 356 "), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("text 349 Marowin VORN Graphics Installation"), std::string::npos);
  EXPECT_NE(transcript.find("text 358 Press \"Exit Installation\" to Abort."), std::string::npos);
  EXPECT_TRUE(Exists("C:\\VORN\\vxoption.exe"));
  EXPECT_TRUE(Exists("C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD"));
  // The auxiliary files of package 0 are gone again.
  for (const char* aux : {"C:\\license.txt", "C:\\readme.txt", "C:\\driver.tab"}) {
    EXPECT_FALSE(Exists(aux)) << aux;
  }
  EXPECT_FALSE(HostFileExists(machine_ + "/reboot.log"));

  const std::vector<std::string> section = LastSection();
  ASSERT_GE(section.size(), 4u);
  EXPECT_EQ(section[0], "[Marowin VORN Graphics]");
  EXPECT_EQ(section[1], "<Version>,3.0");
  EXPECT_EQ(section[2], "<Start>");
  EXPECT_EQ(section.back(), "<End>");
  EXPECT_EQ(Count(Log(), "<End>"), 1u);
  EXPECT_EQ(Log().find("<Unattended>"), std::string::npos);
  // Files first, then the desktop objects, then CONFIG.SYS.
  size_t lastFile = 0, firstDesktop = 0, lastDesktop = 0, firstConfig = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    const std::string& s = section[i];
    if (s.rfind("<FileInst>", 0) == 0 || s.rfind("<NewDir>", 0) == 0) lastFile = i;
    if (s.rfind("<WPS", 0) == 0) {
      if (firstDesktop == 0) firstDesktop = i;
      lastDesktop = i;
    }
    if (s.rfind("<CF", 0) == 0 && firstConfig == 0) firstConfig = i;
  }
  EXPECT_GT(lastFile, 2u);
  EXPECT_GT(firstDesktop, lastFile);
  EXPECT_GT(firstConfig, lastDesktop);
  EXPECT_EQ(section[section.size() - 2],
            "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\OS2\\QEBHELP.SYS /Q");
  const std::string desktop = MachineDesktop(machine_);
  EXPECT_NE(desktop.find("<MAROWIN_README>"), std::string::npos) << desktop;
}

// Given the progress page, the slider should move once per entry, forward, and never before the
// progress page: the single files taken out for the licence and the display check do not move it.
TEST_F(WizardE2eTest, ProgressMovesOnlyForTheRun) {
  RunResult r = Run(std::string(kToFinish) + "click 371\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(Transcript());
  std::vector<long> arms;
  bool onProgressPage = false;
  for (const std::string& line : lines) {
    if (line.rfind("text 340", 0) == 0) onProgressPage = true;
    if (line.rfind("arm 369 ", 0) == 0) {
      EXPECT_TRUE(onProgressPage) << line;
      arms.push_back(std::stol(line.substr(8)));
    }
  }
  // The demo's main package has 15 entries (files and folders).
  ASSERT_EQ(arms.size(), 15u);
  for (size_t i = 1; i < arms.size(); ++i) EXPECT_GT(arms[i], arms[i - 1]);
  EXPECT_GT(arms.front(), 0);
}

// Given Finish with "Reboot now" checked, the system should be restarted; with "Reboot later", or
// neither, it should not.
TEST_F(WizardE2eTest, FinishWithAndWithoutReboot) {
  struct Case {
    const char* choice;
    bool reboot;
  } cases[] = {{"check 362 1\n", true}, {"check 368 1\n", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    std::filesystem::remove(machine_ + "/reboot.log");
    RunResult r = Run(std::string(kToFinish) + c.choice + "click 371\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(HostFileExists(machine_ + "/reboot.log"), c.reboot);
    EXPECT_EQ(LastSection().back(), "<End>");
  }
}

// Given the FTP library, the update page should be offered: declining goes on to 336; checking
// (against a server that has the built-in version) shows the waiting form, then 336 (no newer
// release is offered); Back from 336 shows 332 in its normal form, from which Back leads to the
// licence.
TEST_F(WizardE2eTest, UpdatePages) {
  FtpServer server;
  server.Put("update/zudar2.idu", "version=7.1.0\r\n");
  SetMachineKey(machine_, "ftpapi", "yes");
  SetMachineKey(machine_, "update.server", server.address());
  RunResult r =
      Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
          "expect 332\ncheck 363 1\nclick 371\n"
          "expect 336\nclick 370\n"
          "expect 332\ncheck 362 1\nclick 371\n"
          "expect 336\nclick 370\n"
          "expect 332\nclick 370\n"
          "expect 331\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 332 336 332 332 336 332 331");
  const std::string transcript = Transcript();
  EXPECT_EQ(Count(transcript, "text 358 Please wait while Marowin Software is contacted..."), 1u);
  EXPECT_EQ(Count(transcript, "text 349 Getting Information from Marowin"), 1u);
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_EQ(Log(), "");  // nothing installed
}

// Given each page that has Back, Back should lead where the path came from: the custom path with
// the driver options page, and Express.
TEST_F(WizardE2eTest, BackOnEveryPage) {
  SetMachineKey(machine_, "ftpapi", "yes");
  RunResult r =
      Run("expect 330\nclick 371\n"
          "expect 331\nclick 370\n"
          "expect 330\nclick 371\n"
          "expect 331\ncheck 361 1\nclick 371\n"
          "expect 332\nclick 370\n"
          "expect 331\nclick 371\n"
          "expect 332\ncheck 363 1\nclick 371\n"
          "expect 336\ncheck 363 1\nclick 371\n"
          "expect 337\nclick 370\n"
          "expect 336\nclick 371\n"
          "expect 337\nclick 371\n"
          "expect 338\nclick 370\n"
          "expect 337\nclick 371\n"
          "expect 338\nclick 371\n"
          "expect 339\nclick 370\n"
          "expect 338\nclick 371\n"
          "expect 339\nclick 370\n"
          "expect 338\nclick 370\n"
          "expect 337\nclick 370\n"
          "expect 336\ncheck 362 1\nclick 371\n"
          "expect 339\nclick 370\n"
          "expect 336\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(),
            "330 331 330 331 332 331 332 336 337 336 337 338 337 338 339 338 339 338 337 336 339 "
            "336");
}

// Given the product's runtime module loaded, Next on the destination page should skip the driver
// options (the driver is activated), and Back from 339 return to 337.
TEST_F(WizardE2eTest, RuntimeModuleLoadedSkipsTheDriverOptions) {
  SetMachineKey(machine_, "modules.loaded", "QEBPMI.DLL");
  RunResult r =
      Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
          "expect 336\ncheck 363 1\nclick 371\n"
          "expect 337\nclick 371\n"
          "expect 339\nclick 370\n"
          "expect 337\nclick 371\n"
          "expect 339\nclick 371\n"
          "expect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 336 337 339 337 339 340 341");
  // The setup command file ran, without "/u": the driver was activated.
  const std::string sessions = machine_ + "/sessions.log";
  ASSERT_TRUE(HostFileExists(sessions));
  EXPECT_NE(ReadHostFile(sessions).find("The QEB helper driver is installed."), std::string::npos)
      << ReadHostFile(sessions);
}

// Given the destination page, browsing should follow the container and the drive list, the
// previous installation's directory should be offered, and the directory typed at last be the one
// installed into.
TEST_F(WizardE2eTest, DestinationPageBrowsing) {
  WriteHostFile(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG"),
                "[Marowin VORN Graphics]\r\n<Version>,3.0\r\n<Start>\r\n"
                "<FileInst>,C:\\APPS\\VORN\\vxoption.exe\r\n<End>\r\n");
  std::filesystem::create_directories(machine_ + "/D/TOOLS");
  RunResult r =
      Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
          "expect 336\ncheck 363 1\nclick 371\n"
          "expect 337\n"
          "open 366 OS2\nopen 366 ..\nselect 368 1\nopen 366 TOOLS\n"
          "type 367 D:\\TOOLS\\VORN\\\n"
          "click 371\n"
          "expect 338\ncheck 363 1\nclick 371\n"
          "expect 339\nclick 371\n"
          "expect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string transcript = Transcript();
  const std::vector<std::string> expected = {
      "text 368 Drive C: 500 megabytes free.",  // the boot drive selected
      "text 367 C:\\APPS\\VORN",                // the earlier installation's directory
      "script open 366 OS2",
      "text 367 C:\\OS2",
      "script open 366 ..",
      "text 367 C:\\",
      "script select 368 1",
      "text 368 Drive D: 300 megabytes free.",
      "text 367 D:\\",
      "script open 366 TOOLS",
      "text 367 D:\\TOOLS",
      "script type 367 D:\\TOOLS\\VORN\\",
      "text 367 D:\\TOOLS\\VORN\\",
  };
  size_t at = 0;
  for (const std::string& line : expected) {
    at = transcript.find(line + "\n", at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << transcript;
  }
  EXPECT_TRUE(Exists("D:\\TOOLS\\VORN\\vxoption.exe"));
  EXPECT_NE(Log().find("<FileInst>,D:\\TOOLS\\VORN\\vxoption.exe\r\n"), std::string::npos);
  // Driver not activated: no setup command.
  EXPECT_FALSE(HostFileExists(machine_ + "/sessions.log"));
}

// The way to the destination page with the licence accepted and the custom installation chosen.
constexpr char kToDestination[] =
    "expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
    "expect 336\ncheck 363 1\nclick 371\nexpect 337\n";

// Given an installation of the demo (whose header has a program object for the option utility, so
// the log holds its path in a "<WPSProgramAdd>" record after its "<FileInst>"), the next wizard run
// should propose the directory installed into: after a wizard installation into D:\APPS\VORN, that
// directory; after a later "/U" installation, C:\VORN; and accepting the proposal should install
// there.
TEST_F(WizardE2eTest, SecondRunProposesTheInstalledDirectory) {
  RunResult r = Run(std::string(kToDestination) +
                    "type 367 D:\\APPS\\VORN\nclick 371\nexpect 338\nclick 371\n"
                    "expect 339\nclick 371\nexpect 341\nclick 371\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string firstLog = Log();
  const size_t file = firstLog.find("<FileInst>,D:\\APPS\\VORN\\vxoption.exe\r\n");
  const size_t program =
      firstLog.find("<WPSProgramAdd>,VORN^Options,D:\\APPS\\VORN\\vxoption.exe,");
  ASSERT_NE(file, std::string::npos) << firstLog;
  ASSERT_NE(program, std::string::npos) << firstLog;
  EXPECT_GT(program, file);

  r = Run(std::string(kToDestination) + "click 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LastText("367"), "D:\\APPS\\VORN");

  r = RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine_, {"/U"},
                   {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  ASSERT_NE(Log().find("<WPSProgramAdd>,VORN^Options,C:\\VORN\\vxoption.exe,"), std::string::npos);

  r = Run(std::string(kToDestination) +
          "click 371\nexpect 338\nclick 371\nexpect 339\nclick 371\nexpect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LastText("367"), "C:\\VORN");
  EXPECT_EQ(Transcript().find("msgbox"), std::string::npos) << Transcript();
  // The unattended installation put the same files there: this run left them as they stood and
  // records none of them (they stay that installation's), nor keeps anything.
  const std::vector<std::string> section = LastSection();
  EXPECT_EQ(std::find(section.begin(), section.end(), "<FileInst>,C:\\VORN\\vxoption.exe"),
            section.end());
  EXPECT_EQ(Log().find("<FileKept>"), std::string::npos);
  for (const std::string& record : section) {
    if (record.rfind("<NewDir>,", 0) == 0 || record.rfind("<FileInst>,", 0) == 0) {
      EXPECT_EQ(record.find('^'), std::string::npos) << record;
    }
  }
  EXPECT_EQ(section.back(), "<End>");
}

// Given entries that are not a full path on a drive the list offers, Next should keep the page and
// say in a message box what is wrong, install nothing, and take the first good entry.
TEST_F(WizardE2eTest, DestinationEntriesTheCheckRefuses) {
  const std::string tooLong =
      "C:\\" + std::string(397, 'L');  // 400 characters, all the field holds
  struct Case {
    std::string entry;
    std::string message;
  } cases[] = {
      {"", "Please enter the destination directory, for example C:\\VORN."},
      {"VORN",
       "\"VORN\" is not a full path. Please enter the destination directory with its drive, for "
       "example C:\\VORN."},
      {"\\VORN",
       "\"\\VORN\" is not a full path. Please enter the destination directory with its drive, "
       "for example C:\\VORN."},
      {"Q:\\VORN",
       "Drive Q: cannot take the installation: it does not exist or has less than 15 megabytes "
       "free. Please choose another drive."},
      {tooLong, "The destination directory is too long: it may have at most 399 characters."},
      {"C:\\CONFIG.SYS\\VORN",
       "C:\\CONFIG.SYS is a file, so the destination directory cannot be made there. Please "
       "choose another destination directory."},
      {"C:\\VORN?",
       "The destination directory may not contain control characters or any of these characters: "
       "\" * / : < > ? |"},
  };
  std::string script = kToDestination;
  for (const Case& c : cases) script += "type 367 " + c.entry + "\nclick 371\nanswer ok\n";
  script += "type 367 D:\\GOOD\\\nclick 371\nexpect 338\nclick 258\n";
  RunResult r = Run(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 336 337 338");  // 337 stayed open through every refusal
  const std::string transcript = Transcript();
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    at = transcript.find("script type 367 " + c.entry + "\n", at);
    ASSERT_NE(at, std::string::npos) << transcript;
    at = transcript.find(
        "msgbox [Installing Marowin VORN Graphics] " + c.message + "\nscript answer ok\n", at);
    ASSERT_NE(at, std::string::npos) << transcript;
  }
  EXPECT_EQ(Log(), "");
  EXPECT_FALSE(Exists("C:\\UNINSTAL.EXE"));
  EXPECT_FALSE(Exists("C:\\VORN"));
}

// Given a directory typed on the destination page, Back and Next, and Next and Back, should bring
// the page back with that text, and the installation go there.
TEST_F(WizardE2eTest, TypedPathSurvivesBackAndNext) {
  RunResult r = Run(std::string(kToDestination) +
                    "type 367 D:\\KEPT\\VORN\nclick 370\n"
                    "expect 336\nclick 371\nexpect 337\nclick 371\n"
                    "expect 338\nclick 370\nexpect 337\nclick 371\n"
                    "expect 338\nclick 371\nexpect 339\nclick 371\nexpect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 336 337 336 337 338 337 338 339 340 341");
  // Each opening of 337 ends with the kept text in the entry field.
  const std::vector<std::string> lines = Lines(Transcript());
  int openings = 0;
  std::string entry;
  for (const std::string& line : lines) {
    if (line.rfind("text 367 ", 0) == 0) entry = line.substr(9);
    if (line.rfind("script click", 0) == 0 && !entry.empty()) {
      if (++openings > 1) {
        EXPECT_EQ(entry, "D:\\KEPT\\VORN") << openings;
      }
      entry.clear();
    }
  }
  EXPECT_EQ(openings, 3);
  EXPECT_TRUE(Exists("D:\\KEPT\\VORN\\vxoption.exe"));
}

// Given a folder browsed on C: that D: does not have, choosing D: should show D:'s root.
TEST_F(WizardE2eTest, DriveWithoutTheBrowsedFolderShowsItsRoot) {
  std::filesystem::create_directories(machine_ + "/D/TOOLS");
  RunResult r =
      Run(std::string(kToDestination) + "open 366 OS2\nselect 368 1\nopen 366 TOOLS\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("script open 366 OS2\ntext 367 C:\\OS2\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("script select 368 1\ntext 368 Drive D: 300 megabytes free.\n"
                            "text 367 D:\\\nscript open 366 TOOLS\ntext 367 D:\\TOOLS\n"),
            std::string::npos)
      << transcript;
}

// Given the release-notes button, the viewer should open with the readme, keep the button and Next
// disabled while it is open, give them back when closed, and leave no readme behind.
TEST_F(WizardE2eTest, ViewerOpensAndCloses) {
  RunResult r =
      Run("expect 330\nclick 359\nclose readme.txt\n"
          "expect 330\nclick 371\n"
          "expect 331\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("script click 359\ndisable 359\ndisable 371\nwindow 0 [readme.txt]\n"
                            "script close readme.txt\nenable 359\nenable 371\n"),
            std::string::npos)
      << transcript;
  EXPECT_FALSE(Exists("C:\\readme.txt"));
}

// Given Exit, or the close of the page, on every page outside the run, the wizard should end at
// once with exit code 0 and nothing installed; on the finish page (whose Exit is disabled) the
// close ends it after the section's end, without a reboot.
TEST_F(WizardE2eTest, ExitOnEveryPage) {
  SetMachineKey(machine_, "ftpapi", "yes");
  const std::string to336 =
      "expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
      "expect 332\ncheck 363 1\nclick 371\n";
  struct Case {
    std::string script;
    std::string pages;
  } cases[] = {
      {"expect 330\nclick 258\n", "330"},
      {"expect 330\nclose\n", "330"},
      {"expect 330\nclick 371\nexpect 331\nclick 258\n", "330 331"},
      {"expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\nexpect 332\nclick 258\n",
       "330 331 332"},
      {to336 + "expect 336\nclick 258\n", "330 331 332 336"},
      {to336 + "expect 336\ncheck 363 1\nclick 371\nexpect 337\nclick 258\n",
       "330 331 332 336 337"},
      {to336 + "expect 336\ncheck 363 1\nclick 371\nexpect 337\nclick 371\nexpect 338\nclose\n",
       "330 331 332 336 337 338"},
      {to336 + "expect 336\nclick 371\nexpect 339\nclick 258\n", "330 331 332 336 339"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult r = Run(c.script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_FALSE(Exists("C:\\VORN"));
    EXPECT_EQ(Log(), "");
  }
  RunResult r = Run(to336 + "expect 336\nclick 371\nexpect 339\nclick 371\nexpect 341\nclose\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 332 336 339 340 341");
  EXPECT_EQ(LastSection().back(), "<End>");
  EXPECT_FALSE(HostFileExists(machine_ + "/reboot.log"));
}

// Given a file on the machine newer than the archive's, Cancel at the overwrite prompt should
// abort the run; the clean-up question then deletes the section's files with Yes (the section
// ending "<Removed>", "<End>") and keeps them with No (ending "<End>" alone). Either way the
// installation failed, and the exit code says so.
TEST_F(WizardE2eTest, OverwriteCancelThenTheCleanUpQuestion) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    NewMachine(yes ? "yes" : "no");
    // The readme is the seventh entry of the demo's main package; a newer copy is waiting.
    const std::string readme = MachineFile(machine_, "C:\\VORN\\readme.txt");
    WriteHostFile(readme, "mine\r\n");
    std::filesystem::last_write_time(
        readme, std::filesystem::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    RunResult r =
        Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
            "expect 336\nclick 371\nexpect 339\nclick 371\n"
            "expect 269\nanswer cancel\nanswer ok\n" +
            std::string(yes ? "answer yes\n" : "answer no\n") + "expect 341\nclick 371\n");
    EXPECT_EQ(r.exitCode, 5) << r.err;
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("msgbox [Installing Marowin VORN Graphics] User aborted "
                              "installation!\nscript answer ok\n"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("msgbox [Installing Marowin VORN Graphics] Do you wish to delete "
                              "the files that were already copied?"),
              std::string::npos);
    const std::vector<std::string> section = LastSection();
    ASSERT_GE(section.size(), 3u);
    if (yes) {
      EXPECT_EQ(section[section.size() - 2], "<Removed>");
      EXPECT_NE(transcript.find("arm 369 -1\n"), std::string::npos);  // the bar back at 0
    }
    EXPECT_EQ(section.back(), "<End>");
    EXPECT_EQ(Count(Log(), "<End>"), 1u);
    EXPECT_EQ(Log().find("<WPS"), std::string::npos);  // no desktop objects after an abort
    EXPECT_EQ(Exists("C:\\VORN\\UNINSTAL.EXE"), !yes);
    EXPECT_EQ(ReadHostFile(readme), "mine\r\n");  // kept at the prompt, never recorded
    // The finish page says what happened, after the clean-up question was answered.
    EXPECT_EQ(LastText("349"), "Marowin VORN Graphics Installation Cancelled");
    EXPECT_EQ(LastText("356"),
              yes ? "The installation of Marowin VORN Graphics was cancelled. The files it had "
                    "already copied have been removed."
                  : "The installation of Marowin VORN Graphics was cancelled. The files it had "
                    "already copied are still on your computer; the install log records them for "
                    "the uninstaller.");
    EXPECT_EQ(LastText("358"),
              "The display driver was not changed, so the system does not need to be restarted.");
    EXPECT_GT(transcript.find("text 356 The installation"),
              transcript.find(yes ? "script answer yes\n" : "script answer no\n"));
  }
}

// Given the user's older uninstaller in the destination (the first file the run writes) and a newer
// readme there (the prompt), Cancel at the prompt and Yes to deleting the copied files should
// leave the drives as they were: every file the run wrote deleted, the replaced uninstaller back
// with its bytes, date and attribute, the folders the run made removed, no desktop object.
TEST_F(WizardE2eTest, CancelAtThePromptPutsBackWhatTheRunReplaced) {
  const auto put = [this](const std::string& os2, const std::string& data,
                          std::filesystem::perms perms, std::chrono::hours age) {
    const std::string path = MachineFile(machine_, os2);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteHostFile(path, data);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    std::filesystem::permissions(path, perms);
  };
  using std::filesystem::perms;
  put("C:\\VORN\\UNINSTAL.EXE", "the old uninstaller", perms::owner_read | perms::group_read,
      std::chrono::hours(24 * 3000));
  put("C:\\VORN\\readme.txt", "mine\r\n", perms::owner_read | perms::owner_write,
      -std::chrono::hours(24 * 365));
  const MachineSnapshot before = SnapshotMachine(machine_);
  const RunResult r =
      Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
          "expect 336\nclick 371\nexpect 339\nclick 371\n"
          "expect 269\nanswer cancel\nanswer ok\nanswer yes\nexpect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 5) << r.err;
  const std::string log = Log();
  EXPECT_NE(log.find("<FileKept>,C:\\VORN\\UNINSTAL.EXE,"), std::string::npos) << log;
  EXPECT_EQ(LastSection().back(), "<End>");
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine_),
                                {"C/OS2/INSTALL/QUARIX.LOG", "C/CONFIG.QEB", "semaphores"}, true),
            "")
      << log;
}

// Given an installer without integrity record (as packers wrote them before records, so that
// nothing stops it before the run) whose last archive is cut short, the run fails; after the
// clean-up the finish page should say that it failed and that the copied files were removed, and
// the wizard end with exit code 5.
TEST_F(WizardE2eTest, FailedRunThenTheFinishPage) {
  const std::string installer = dir_.path + "/vorn-setup.exe";
  const std::string old = WithoutIntegrityRecord(ReadHostFile(BuildDir() + "/demo/vorn-setup.exe"));
  WriteHostFile(installer, old.substr(0, old.size() - 100));
  std::filesystem::permissions(installer, std::filesystem::perms::owner_all);
  WriteHostFile(script_,
                "expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\n"
                "expect 336\nclick 371\nexpect 339\nclick 371\n"
                "answer ok\nanswer ok\nanswer yes\nexpect 341\nclick 371\n");
  RunResult r = RunInstaller(installer, machine_, {},
                             {{"QUARIX_DISPLAY", "script:" + script_},
                              {"QUARIX_TRANSCRIPT", transcript_},
                              {"QUARIX_SCRIPT_TIMEOUT", "5"}});
  EXPECT_EQ(r.exitCode, 5) << r.err;
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Failed to extract archive!"), std::string::npos) << transcript;
  EXPECT_EQ(LastText("349"), "Marowin VORN Graphics Installation Failed");
  EXPECT_EQ(LastText("356"),
            "The installation of Marowin VORN Graphics failed; the message shown during the "
            "installation says why. The files it had already copied have been removed.");
  EXPECT_FALSE(Exists("C:\\VORN\\vxoption.exe"));
  EXPECT_EQ(LastSection().back(), "<End>");
}

// Given a CONFIG.SYS that cannot be changed, the wizard should say so with the lines to add by
// hand, record none of them, still create the desktop objects and show the finish page (saying
// that the installation is incomplete), and end with exit code 5.
TEST_F(WizardE2eTest, ConfigSysThatCannotBeChangedFailsTheInstallation) {
  const std::string config = MachineFile(machine_, "C:\\CONFIG.SYS");
  const std::string before = ReadHostFile(config);
  std::filesystem::permissions(config, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  RunResult r =
      Run("expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\nexpect 336\nclick 371\n"
          "expect 339\nclick 371\nanswer ok\nexpect 341\nclick 371\n");
  std::filesystem::permissions(config, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(ReadHostFile(config), before);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("C:\\CONFIG.SYS was not changed: it is read-only. Please make these "
                            "changes to it by hand:"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(Log().find("<CFAddLine>"), std::string::npos);
  EXPECT_NE(Log().find("<WPSObjectAdd>"), std::string::npos);
  EXPECT_EQ(LastSection().back(), "<End>");
  // The files are there, but the installation is not complete: the finish page says so.
  EXPECT_EQ(LastText("349"), "Marowin VORN Graphics Installation Incomplete");
  EXPECT_EQ(LastText("356"),
            "Marowin VORN Graphics has been installed on your computer, but not completely: the "
            "messages shown during the installation say what is missing.");
}

// Given a script that goes on after the wizard has ended, the run should say which line was never
// reached and exit 6 instead of passing.
TEST_F(WizardE2eTest, ScriptLinesNeverReachedFailTheRun) {
  RunResult r = Run("expect 330\nclick 258\nexpect 331\nclick 371\n");
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_EQ(r.err, "quarix: " + script_ + ":3: never reached: expect 331\n");
  // Every line reached: no message, the installer's own code.
  r = Run("expect 330\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace quarix::testing
