// The demo installer's update check end to end on the headless script display, against a real FTP
// server on 127.0.0.1 that each test starts: the same version, a newer one with its pages, no
// server, a server that never answers, a second check after Back, Exit while the check runs, and a
// whole installation with the check made and a newer version found.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/ftp_server.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

constexpr char kInfoFile[] = "update/zudar2.idu";
constexpr char kFailedBox[] =
    "msgbox [Installing Marowin VORN Graphics] Unable to connect to Marowin.  We cannot tell if "
    "you have the current version.\n";
constexpr char kWaitTitle[] = "text 349 Getting Information from Marowin\n";
constexpr char kWaitText[] = "text 358 Please wait while Marowin Software is contacted...\n";

// Welcome, the licence accepted, and the update page in its normal form.
constexpr char kToUpdatePage[] =
    "expect 330\nclick 371\n"
    "expect 331\ncheck 361 1\nclick 371\n"
    "expect 332\n";

// An information file offering version 7.2.0.
constexpr char kNewerFile[] =
    "# Marowin VORN Graphics\r\nversion=7.2.0\r\ndate=2026-03-01\r\nfilename=vorn720.zip\r\n"
    "location1=ftp://one.example/vorn\r\nlocation2=ftp://two.example/vorn\r\n"
    "location3=ftp://three.example/vorn\r\nlocation4=ftp://four.example/vorn\r\n";

std::string NewerVersionTexts(const std::string& version, const std::string& date) {
  return "text 356 The version of Marowin VORN Graphics that you have is not the most recent "
         "version.  Marowin VORN Graphics " +
         version + " was released on " + date +
         ". Marowin Software recommends you use this new version as it includes numerous new "
         "features and enhancements.\n"
         "text 357 If you would like to get version " +
         version + ", click \"Select download site and install new version\" then \"Next >>\"\n";
}

std::string SiteLabels(const std::string& one, const std::string& two, const std::string& three,
                       const std::string& four) {
  // Top to bottom: 362, 363, 365, 364.
  return "text 362 " + one + "\ntext 363 " + two + "\ntext 365 " + three + "\ntext 364 " + four +
         "\n";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class UpdateCheckE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = MakeMachine(dir_.path + "/machine", {"--drives", "CD"});
    // A display adapter the demo's driver table supports: the welcome page shows no message.
    WriteHostFile(machine_ + "/pci.txt",
                  "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    SetMachineKey(machine_, "oemhlp", "pci.txt");
    SetMachineKey(machine_, "free.C", "500");
    SetMachineKey(machine_, "free.D", "300");
    script_ = dir_.path + "/user.script";
    transcript_ = dir_.path + "/transcript.txt";
  }
  void UseServer(const std::string& address) { SetMachineKey(machine_, "update.server", address); }

  RunResult Run(const std::string& script) {
    WriteHostFile(script_, script);
    if (HostFileExists(transcript_)) std::filesystem::remove(transcript_);
    const auto start = std::chrono::steady_clock::now();
    RunResult r = RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine_, {},
                               {{"QUARIX_DISPLAY", "script:" + script_},
                                {"QUARIX_TRANSCRIPT", transcript_},
                                {"QUARIX_SCRIPT_TIMEOUT", "5"}});
    took_ = std::chrono::steady_clock::now() - start;
    return r;
  }
  std::string Transcript() { return HostFileExists(transcript_) ? ReadHostFile(transcript_) : ""; }
  // The pages shown, in order.
  std::string Pages() {
    std::string pages;
    std::istringstream in(Transcript());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("dialog 3", 0) == 0) pages += (pages.empty() ? "" : " ") + line.substr(7, 3);
    }
    return pages;
  }
  std::string File(const std::string& os2Path) {
    const std::string path = MachineFile(machine_, os2Path);
    return HostFileExists(path) ? ReadHostFile(path) : "(missing)";
  }
  std::string Log() {
    const std::string path = MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG");
    return HostFileExists(path) ? ReadHostFile(path) : "";
  }

  TempDir dir_;
  std::string machine_, script_, transcript_;
  std::chrono::steady_clock::duration took_{};
};

// Given the built-in version on the server, the check should show the waiting form, then the
// installation type page; the file was fetched anonymously in binary mode and its local copy stays
// in the boot drive's root. Back from 336 shows 332 in its normal form.
TEST_F(UpdateCheckE2eTest, SameVersionGoesOnToTheInstallationType) {
  FtpServer server;
  const std::string file = "version=7.1.0\r\ndate=2026-03-01\r\nlocation1=ftp://one\r\n";
  server.Put(kInfoFile, file);
  UseServer(server.address());
  RunResult r = Run(std::string(kToUpdatePage) +
                    "check 362 1\nclick 371\n"
                    "expect 336\nclick 370\n"
                    "expect 332\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Pages(), "330 331 332 332 336 332");
  const std::string transcript = Transcript();
  EXPECT_EQ(Count(transcript, kWaitTitle), 1u) << transcript;
  EXPECT_EQ(Count(transcript, kWaitText), 1u);
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_EQ(File("C:\\zudar2.idu"), file);
  const std::string commands = server.Commands();
  EXPECT_NE(commands.find("USER anonymous\n"), std::string::npos) << commands;
  EXPECT_NE(commands.find("TYPE I\n"), std::string::npos) << commands;
  EXPECT_EQ(Count(commands, "RETR "), 1u) << commands;
  EXPECT_EQ(Log(), "");
}

// Given a newer version on the server, the check should lead to page 334 with the version and date,
// then page 335 with the four sites, then the installation type page.
TEST_F(UpdateCheckE2eTest, NewerVersionShowsItsPages) {
  FtpServer server;
  server.Put(kInfoFile, kNewerFile);
  UseServer(server.address());
  RunResult r = Run(std::string(kToUpdatePage) +
                    "click 371\n"
                    "expect 334\nclick 371\n"
                    "expect 335\nclick 371\n"
                    "expect 336\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 332 332 334 335 336");
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find(NewerVersionTexts("7.2.0", "2026-03-01")), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(SiteLabels("ftp://one.example/vorn", "ftp://two.example/vorn",
                                       "ftp://three.example/vorn", "ftp://four.example/vorn")),
            std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos);
  EXPECT_EQ(File("C:\\zudar2.idu"), kNewerFile);
}

// Given no server listening, the check should show the error box and go on to the installation
// type page; the installation that follows is not marked failed: it finishes with exit code 0.
TEST_F(UpdateCheckE2eTest, NoServerShowsTheErrorAndGoesOn) {
  UseServer("127.0.0.1:" + std::to_string(UnusedPort()));
  RunResult r = Run(std::string(kToUpdatePage) +
                    "click 371\nanswer ok\n"
                    "expect 336\nclick 371\n"
                    "expect 339\nclick 371\n"
                    "expect 341\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Pages(), "330 331 332 332 336 339 340 341");
  const std::string transcript = Transcript();
  EXPECT_EQ(Count(transcript, kFailedBox), 1u) << transcript;
  EXPECT_NE(File("C:\\VORN\\vxoption.exe"), "(missing)");
  const std::string log = Log();
  EXPECT_NE(log.find("<End>\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("<Removed>"), std::string::npos) << log;
  EXPECT_EQ(File("C:\\zudar2.idu"), "(missing)");
}

// Given a server that takes the connection and never answers, the check should give up after the
// machine's FTP time-out (1 s here) and end as a failed check does.
TEST_F(UpdateCheckE2eTest, SilentServerTimesOutLikeAFailure) {
  SilentServer silent;
  UseServer(silent.address());
  SetMachineKey(machine_, "ftpapi.timeout", "1");
  RunResult r = Run(std::string(kToUpdatePage) +
                    "click 371\nanswer ok\n"
                    "expect 336\nclick 370\n"
                    "expect 332\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 332 332 336 332");
  EXPECT_EQ(Count(Transcript(), kFailedBox), 1u) << Transcript();
  EXPECT_LT(took_, std::chrono::seconds(30));
  EXPECT_EQ(Log(), "");
}

// Given a check that found a newer version, Back to page 332 and a second check whose file lacks
// the date and three of the sites, the pages should show the second file's values and the first
// check's for the keys the second file lacks.
TEST_F(UpdateCheckE2eTest, SecondCheckKeepsWhatItsFileLacks) {
  FtpServer server;
  server.Put(kInfoFile, kNewerFile);
  const std::string second = "version=7.3.0\r\nlocation2=ftp://new.example/vorn\r\n";
  server.PutNext(kInfoFile, second);
  UseServer(server.address());
  RunResult r = Run(std::string(kToUpdatePage) +
                    "click 371\n"
                    "expect 334\nclick 371\n"
                    "expect 335\nclick 370\n"
                    "expect 334\nclick 370\n"
                    "expect 332\nclick 371\n"
                    "expect 334\nclick 371\n"
                    "expect 335\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Pages(), "330 331 332 332 334 335 334 332 332 334 335");
  const std::string transcript = Transcript();
  const size_t secondCheck = transcript.rfind(kWaitTitle);
  ASSERT_NE(secondCheck, std::string::npos) << transcript;
  EXPECT_EQ(Count(transcript, kWaitTitle), 2u);
  EXPECT_NE(transcript.find(NewerVersionTexts("7.3.0", "2026-03-01"), secondCheck),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(SiteLabels("ftp://one.example/vorn", "ftp://new.example/vorn",
                                       "ftp://three.example/vorn", "ftp://four.example/vorn"),
                            secondCheck),
            std::string::npos)
      << transcript;
  EXPECT_EQ(Count(server.Commands(), "RETR "), 2u);
  EXPECT_EQ(File("C:\\zudar2.idu"), second);
}

// Given a check that waits on a server that never answers (its time-out far away), Exit on the
// waiting page should end the wizard at once, with exit code 0, no message and nothing installed.
TEST_F(UpdateCheckE2eTest, ExitWhileTheCheckRuns) {
  SilentServer silent;
  UseServer(silent.address());
  SetMachineKey(machine_, "ftpapi.timeout", "600");
  RunResult r = Run(std::string(kToUpdatePage) +
                    "click 371\n"
                    "expect 332\nclick 258\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Pages(), "330 331 332 332");
  const std::string transcript = Transcript();
  // Exit was pressed on the waiting form.
  const size_t waiting = transcript.find(kWaitTitle);
  ASSERT_NE(waiting, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("script click 258", waiting), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_LT(took_, std::chrono::seconds(60));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(File("C:\\VORN\\vxoption.exe"), "(missing)");
}

// Given the check chosen and a newer version found, a whole installation from welcome to finish:
// the version pages, a download site chosen, Express, the run and Finish.
TEST_F(UpdateCheckE2eTest, WholeInstallationWithANewerVersionFound) {
  FtpServer server;
  server.Put(kInfoFile, kNewerFile);
  UseServer(server.address());
  RunResult r = Run(std::string(kToUpdatePage) +
                    "check 362 1\nclick 371\n"
                    "expect 334\ncheck 362 1\nclick 371\n"
                    "expect 335\ncheck 365 1\nclick 371\n"
                    "expect 336\ncheck 362 1\nclick 371\n"
                    "expect 339\nclick 371\n"
                    "expect 341\ncheck 368 1\nclick 371\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Pages(), "330 331 332 332 334 335 336 339 340 341");
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find(NewerVersionTexts("7.2.0", "2026-03-01")), std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_NE(File("C:\\VORN\\vxoption.exe"), "(missing)");
  const std::string log = Log();
  EXPECT_EQ(log.substr(log.size() - 7), "<End>\r\n") << log;
  EXPECT_EQ(File("C:\\zudar2.idu"), kNewerFile);
  EXPECT_FALSE(HostFileExists(machine_ + "/reboot.log"));
}

}  // namespace
}  // namespace quarix::testing
