// The installer in wizard mode on the headless script display: message boxes reach the transcript
// instead of standard output, and scripts that cannot go on end the run.
#include <algorithm>
#include <map>
#include <string>

#include "gtest/gtest.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

class WizardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = MakeMachine(dir_.path + "/machine", {"--os", "warp3", "--fixpak", "31"});
    script_ = dir_.path + "/user.script";
    transcript_ = dir_.path + "/transcript.txt";
  }

  RunResult Run(const std::string& script, const std::string& display = "") {
    WriteHostFile(script_, script);
    return RunInstaller(BuildDir() + "/quarix-sfx", machine_, {},
                        {{"QUARIX_DISPLAY", display.empty() ? "script:" + script_ : display},
                         {"QUARIX_TRANSCRIPT", transcript_},
                         {"QUARIX_SCRIPT_TIMEOUT", "2"}});
  }

  std::string Transcript() { return HostFileExists(transcript_) ? ReadHostFile(transcript_) : ""; }

  TempDir dir_;
  std::string machine_, script_, transcript_;
};

// Given Warp 3 with FixPak 31, the wizard mode should show the FixPak message as a message box
// without caption (the default title) and end with exit code 1 once it is answered.
TEST_F(WizardDisplayTest, FixPakMessageIsAMessageBox) {
  RunResult r = Run("answer ok\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Transcript(),
            "msgbox [Error] FixPak 32 or later for OS/2 Warp is required!\nscript answer ok\n"
            "msgbox-result 1\n");
}

// Given a script that ends before the box is answered, the display should stop the run instead of
// letting it wait forever.
TEST_F(WizardDisplayTest, UnansweredMessageBoxStopsTheRun) {
  RunResult r = Run("# nothing to say\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("the script ended while an unanswered message box \"FixPak 32 or later for "
                       "OS/2 Warp is required!\" waits for the user"),
            std::string::npos)
      << r.err;
}

TEST_F(WizardDisplayTest, ScriptThatCannotGoOnStopsTheRun) {
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"expect 330\n", "user.script:1: expect 330: timed out waiting for dialog 330"},
      {"answer yes\n", "user.script:1: answer yes: timed out waiting for a button \"yes\""},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.script);
    EXPECT_EQ(r.exitCode, 1) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
  }
}

// Given no usable display, the wizard mode should say in one line what to do instead and exit 1
// before it shows anything.
TEST_F(WizardDisplayTest, WithoutADisplayTheWizardCannotRun) {
  const std::string advice =
      "set DISPLAY to a running X server, use QUARIX_DISPLAY=script:FILE, or run unattended with /U";
  struct Case {
    std::map<std::string, std::string> env;
    std::string message;
  } cases[] = {
      {{{"QUARIX_DISPLAY", "none"}}, "no display available: " + advice},
      {{{"QUARIX_DISPLAY", ""}, {"DISPLAY", ""}}, "no display available: " + advice},
      {{{"QUARIX_DISPLAY", "x11"}, {"DISPLAY", ""}}, "no display available: " + advice},
      // No X server listens on display 87.
      {{{"QUARIX_DISPLAY", ""}, {"DISPLAY", ":87"}},
       "no display available: cannot open the X display \":87\"; " + advice},
      {{{"QUARIX_DISPLAY", "x11"},
        {"DISPLAY", ":87"},
        {"QUARIX_X11_MODULE", "/nonexistent/quarix-x11.so"}},
       "no display available: the x11 display cannot be loaded (/nonexistent/quarix-x11.so does "
       "not exist); " +
           advice},
      {{{"QUARIX_DISPLAY", "vnc"}},
       "no display available: unknown QUARIX_DISPLAY 'vnc'; " + advice},
      {{{"QUARIX_DISPLAY", "script:/nonexistent/user.script"}},
       "cannot read the display script /nonexistent/user.script"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env = c.env;
    env["QUARIX_TRANSCRIPT"] = transcript_;
    RunResult r = RunInstaller(BuildDir() + "/quarix-sfx", machine_, {}, env);
    std::string name = c.env.begin()->second;
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << name << " gave: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
    EXPECT_EQ(Transcript().find("msgbox"), std::string::npos);
  }
  WriteHostFile(script_, "press 371\n");
  RunResult r = RunInstaller(BuildDir() + "/quarix-sfx", machine_, {},
                             {{"QUARIX_DISPLAY", "script:" + script_}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 1: unknown command 'press'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quarix::testing
