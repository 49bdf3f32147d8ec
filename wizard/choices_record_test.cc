// The person's choices written as a response file at the wizard's end.
#include "wizard/choices_record.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exit_codes.h"
#include "core/install_context.h"
#include "core/response_file.h"
#include "testing/machine.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

using quarix::testing::RecordingUi;
using quarix::testing::ScopedMachine;
using quarix::testing::ScopedUi;

class ChoicesRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallState& s = ctx_.state;
    s.header.productName = "Marowin VORN Graphics";
    s.header.version = "3.0";
    s.userPath = "D:\\APPS\\VORN";
    s.runSetup = false;
    s.runEndedFinished = true;
    s.installPhase = InstallPhase::kFinished;
    s.choicesFile = "C:\\FLEET\\VORN.RSP";
    machine_.MakeFolder("C/FLEET");
  }
  ScopedMachine machine_{{.drives = "CD"}};
  InstallContext ctx_;
  RecordingUi ui_;
  ScopedUi scope_{ctx_, &ui_};
};

// Given a finished installation into D:\APPS\VORN without the setup command, the file should say so
// in the keys a replay reads back, with the restart chosen at Finish, after comment lines that say
// what it is and how to use it.
TEST_F(ChoicesRecordTest, WritesWhatThePersonChose) {
  EXPECT_EQ(RecordChoices(ctx_, true), ExitCode::kNormal);
  const std::string text = machine_.Read("C/FLEET/VORN.RSP");
  EXPECT_EQ(text,
            "; Marowin VORN Graphics 3.0: the choices made in the wizard.\r\n"
            "; Install the same way with /U /R:C:\\FLEET\\VORN.RSP\r\n"
            "Target = D:\\APPS\\VORN\r\n"
            "ActivateDriver = No\r\n"
            "Reboot = Yes\r\n");
  const ResponseParse parse = ParseResponses(text, "C:\\FLEET\\VORN.RSP");
  ASSERT_EQ(parse.error, "");
  EXPECT_EQ(parse.responses.target, "D:\\APPS\\VORN");
  EXPECT_EQ(parse.responses.activateDriver, false);
  EXPECT_EQ(parse.responses.reboot, true);
  EXPECT_TRUE(ui_.messageTexts().empty());
}

// Given a run that did not finish (failed, cancelled, or installed but incomplete), or no /W:, no
// file should be written: a replay would repeat an installation that did not happen.
TEST_F(ChoicesRecordTest, NothingAfterARunThatDidNotFinish) {
  struct Case {
    const char* what;
    bool endedFinished;
    InstallPhase phase;
    std::string file;
  } cases[] = {
      {"failed", false, InstallPhase::kAborted, "C:\\FLEET\\VORN.RSP"},
      {"incomplete", true, InstallPhase::kAborted, "C:\\FLEET\\VORN.RSP"},
      {"not asked for", true, InstallPhase::kFinished, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx_.state.runEndedFinished = c.endedFinished;
    ctx_.state.installPhase = c.phase;
    ctx_.state.choicesFile = c.file;
    EXPECT_EQ(RecordChoices(ctx_, false), ExitCode::kNormal);
    EXPECT_FALSE(machine_.Exists("C/FLEET/VORN.RSP"));
  }
}

// Given a file that cannot be written, the person should be told which and why, and the wizard
// should end with exit code 1.
TEST_F(ChoicesRecordTest, AFileThatCannotBeWrittenIsReported) {
  ctx_.state.choicesFile = "C:\\NOFOLDER\\VORN.RSP";
  EXPECT_EQ(RecordChoices(ctx_, false), ExitCode::kSystem);
  EXPECT_EQ(ui_.messageTexts(),
            std::vector<std::string>{"The choices could not be written to the response file "
                                     "C:\\NOFOLDER\\VORN.RSP: its folder does not exist."});
}

}  // namespace
}  // namespace quarix
