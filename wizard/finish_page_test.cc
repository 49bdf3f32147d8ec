// The finish page after each way a run can end: what the page says, from the install state.
#include "wizard/finish_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/install_context.h"

namespace quarix {
namespace {

class FinishPageTest : public ::testing::Test {};

// Given the state the wizard leaves when the finish page opens, the run should count as finished
// only when it ended finished and nothing failed after it; an abort counts as cancelled only when
// the user asked for it, whatever error came with it.
TEST_F(FinishPageTest, EndOfRunFromTheState) {
  struct Case {
    const char* name;
    bool endedFinished;
    InstallPhase phase;
    bool cancelRequested;
    RunEnd expected;
  } cases[] = {
      {"finished", true, InstallPhase::kFinished, false, RunEnd::kFinished},
      {"CONFIG.SYS or the end record failed afterwards", true, InstallPhase::kAborted, false,
       RunEnd::kIncomplete},
      {"Exit or Cancel at the prompt", false, InstallPhase::kAborted, true, RunEnd::kCancelled},
      {"an extraction error", false, InstallPhase::kAborted, false, RunEnd::kFailed},
  };
  for (const Case& c : cases) {
    InstallState state;
    state.runEndedFinished = c.endedFinished;
    state.installPhase = c.phase;
    state.cancelRequested = c.cancelRequested;
    EXPECT_EQ(EndOfRun(state), c.expected) << c.name;
  }
}

// Given each end and what became of the copied files, the page should keep its template after a
// finished run and otherwise say what happened in its title and text: never that the product has
// been installed when it was not, and whether the files were removed, kept, or partly left.
TEST_F(FinishPageTest, TextsSayWhatHappened) {
  struct Case {
    RunEnd end;
    bool cleanedUp;
    uint32_t left;
    std::string title, outcome;
    bool restartChanged;
  } cases[] = {
      {RunEnd::kFinished, false, 0, "", "", false},
      {RunEnd::kIncomplete, false, 0, "%PRODUCT% Installation Incomplete",
       "%PRODUCT% has been installed on your computer, but not completely: the messages shown "
       "during the installation say what is missing.",
       false},
      {RunEnd::kCancelled, true, 0, "%PRODUCT% Installation Cancelled",
       "The installation of %PRODUCT% was cancelled. The files it had already copied have been "
       "removed.",
       true},
      {RunEnd::kCancelled, false, 0, "%PRODUCT% Installation Cancelled",
       "The installation of %PRODUCT% was cancelled. The files it had already copied are still on "
       "your computer; the install log records them for the uninstaller.",
       true},
      {RunEnd::kCancelled, true, 1, "%PRODUCT% Installation Cancelled",
       "The installation of %PRODUCT% was cancelled. 1 file it had already copied could not be "
       "removed; the install log records it for the uninstaller.",
       true},
      {RunEnd::kFailed, true, 3, "%PRODUCT% Installation Failed",
       "The installation of %PRODUCT% failed; the message shown during the installation says why. "
       "3 files it had already copied could not be removed; the install log records them for the "
       "uninstaller.",
       true},
      {RunEnd::kFailed, false, 0, "%PRODUCT% Installation Failed",
       "The installation of %PRODUCT% failed; the message shown during the installation says why. "
       "The files it had already copied are still on your computer; the install log records them "
       "for the uninstaller.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    const FinishTexts texts = FinishPageTexts(c.end, c.cleanedUp, c.left);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.outcome, c.outcome);
    EXPECT_EQ(!texts.restart.empty(), c.restartChanged);
  }
}

}  // namespace
}  // namespace quarix
