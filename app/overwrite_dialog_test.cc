// The overwrite prompt in the wizard (dialog 269 through the wizard's user side), answered by a
// script; and unattended.
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/install_context.h"
#include "display/script.h"
#include "display/script_display.h"
#include "display/transcript.h"
#include "gtest/gtest.h"
#include "payload/overwrite_prompt.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "testing/temp_dir.h"
#include "testing/window_system.h"
#include "wizard/wizard_ui.h"

namespace quarix {
namespace {

// Posted by the asking thread once AskOverwrite returns, to end the wizard thread's message loop
// in Ask.
constexpr pm::ULONG kDone = pm::WM_USER + 50;

// Notes where the prompt stands and whether Exit is enabled when it is shown.
struct ShownWatcher : pm::Observer {
  // Records only the showing of dialog 269: its position and whether Exit was enabled at that
  // moment. The test resets shown before each ask.
  void OnEvent(const pm::Event& e) override {
    if (e.kind != pm::EventKind::kDialogShown || e.id != 269) return;
    pm::WinQueryWindowPos(e.hwnd, &pos);
    exitEnabled = pm::WinIsWindowEnabled(exitButton);
    shown = true;
  }
  // Set by Ask to the Exit button it creates for each prompt.
  pm::HWND exitButton = 0;
  pm::SWP pos;
  std::atomic<bool> shown{false};
  std::atomic<bool> exitEnabled{true};
};

// A file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `all` that start like one of `wanted`, in order.
std::vector<std::string> Only(const std::vector<std::string>& all,
                              const std::vector<std::string>& prefixes) {
  // Keeps the order of all, and the break adds each line at most once even when several prefixes
  // match it.
  std::vector<std::string> out;
  for (const std::string& line : all) {
    for (const std::string& p : prefixes) {
      if (line.rfind(p, 0) == 0) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

class OverwritePromptTest : public ::testing::Test {
 protected:
  // The test machine is chosen once for the whole suite.
  static void SetUpTestSuite() { pm::testing::UseTestMachine(); }
  void SetUp() override {
    // Attended mode with the wizard as the user side; the caption appears in the transcript as
    // "dialog 269 [Vorn Setup]".
    ctx_.state.unattended = false;
    ctx_.SetUi(&wizard_);
    ctx_.state.header.caption = "Vorn Setup";
    transcriptPath_ = dir_.path + "/transcript";
    std::string error;
    ASSERT_TRUE(transcript_.Open(transcriptPath_, &error)) << error;
    pm::AddObserver(&transcript_);
    pm::AddObserver(&watcher_);
  }
  // Observers are removed in the reverse order of SetUp, and the user side is cleared before the
  // members go, wizard_ being destroyed before ctx_.
  void TearDown() override {
    pm::RemoveObserver(&watcher_);
    pm::RemoveObserver(&transcript_);
    ctx_.SetUi(nullptr);
  }

  // A wizard page with its Exit button on this thread; the install run's thread asks; the script
  // answers.
  OverwriteAnswer Ask(const std::string& script) {
    // The frame stands at (100, 80); the tests expect the prompt at (130, 110), 30 pixels further
    // on each axis.
    pm::HWND wizard =
        pm::WinCreateWindow(pm::HWND_DESKTOP, pm::WC_FRAME, "Wizard", pm::WS_VISIBLE, 100, 80, 500,
                            400, 0, pm::HWND_TOP, 340, nullptr, nullptr);
    // Exit has id 258, the number in the transcript's "disable 258" and "enable 258" lines.
    watcher_.exitButton =
        pm::WinCreateWindow(wizard, pm::WC_BUTTON, "Exit Installation", pm::WS_VISIBLE, 24, 10, 118,
                            24, wizard, pm::HWND_TOP, 258, nullptr, nullptr);
    ctx_.state.wizardWindow = wizard;
    std::vector<quarix_display::ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(quarix_display::ParseScript(script, &lines, &error)) << error;
    quarix_display::ScriptDisplay::Options options;
    options.timeout = std::chrono::seconds(5);
    options.transcript = &transcript_;
    // On a script failure the message is kept for the test's check, and the first visible
    // top-level window is dismissed with 99 so a prompt waiting for an answer returns and Ask can
    // end.
    options.fail = [this](const std::string& message) {
      failure_ = message;
      std::vector<pm::HWND> top = pm::VisibleTopLevelWindows();
      if (!top.empty()) pm::WinDismissDlg(top.front(), 99);
    };
    quarix_display::ScriptDisplay display(std::move(lines), options);
    display.Start();
    // Atomic because the asking thread writes it while this thread waits.
    std::atomic<OverwriteAnswer> result{OverwriteAnswer::kYes};
    // The prompt is asked from a second thread with its own anchor block and message queue, as the
    // install run would ask it; AskOverwrite blocks there until an answer comes.
    std::thread run([&] {
      pm::HAB hab = pm::WinInitialize(0);
      pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
      result.store(AskOverwrite(ctx_, "File \"%s\" has a newer modification time. Overwrite?",
                                "C:\\VORN\\readme.txt"));
      pm::WinPostMsg(wizard, kDone, 0, 0);
      pm::WinDestroyMsgQueue(hmq);
      pm::WinTerminate(hab);
    });
    // The wizard thread keeps serving its queue meanwhile.
    pm::QMSG qmsg;
    // This thread owns the wizard frame and its Exit button, so messages for them are handled here
    // while the other thread waits in the prompt; the loop ends on kDone.
    while (pm::WinGetMsg(queue_.hab(), &qmsg, 0, 0, 0) && qmsg.msg != kDone) {
      pm::WinDispatchMsg(queue_.hab(), &qmsg);
    }
    // The thread is joined before the script display stops, so the display serves the prompt for
    // its whole life.
    run.join();
    display.Stop();
    // Read after the prompt has closed, to check that Exit is enabled again.
    exitEnabledAfter_ = pm::WinIsWindowEnabled(watcher_.exitButton);
    pm::WinDestroyWindow(wizard);
    return result;
  }

  pm::testing::ThreadQueue queue_;
  quarix_display::Transcript transcript_;
  quarix::testing::TempDir dir_;
  std::string transcriptPath_;
  ShownWatcher watcher_;
  InstallContext ctx_;
  // Built from ctx_, which is declared earlier and so constructed first.
  WizardUi wizard_{ctx_};
  std::string failure_;
  bool exitEnabledAfter_ = false;
};

// Given each of the four answers, the prompt should return its code, disable Exit while it is open,
// stand 30 pixels from the wizard's corner and show the message.
TEST_F(OverwritePromptTest, EachAnswer) {
  // The state a run should be left in after each answer.
  struct Case {
    std::string answer;
    OverwriteAnswer result;
    ErrorFlag errorFlag;
    InstallPhase installPhase;
  } cases[] = {
      {"answer yes", OverwriteAnswer::kYes, ErrorFlag::kNone, InstallPhase::kInstalling},
      {"answer no", OverwriteAnswer::kNo, ErrorFlag::kNone, InstallPhase::kInstalling},
      {"answer all", OverwriteAnswer::kAll, ErrorFlag::kNone, InstallPhase::kInstalling},
      {"answer cancel", OverwriteAnswer::kCancel, ErrorFlag::kOverwriteCancelled,
       InstallPhase::kAborted},
      {"key enter", OverwriteAnswer::kYes, ErrorFlag::kNone,
       InstallPhase::kInstalling},  // Yes is the default button
  };
  for (const Case& c : cases) {
    // Reset for each case, since the cancel case leaves the run aborted with kOverwriteCancelled.
    ctx_.state.installPhase = InstallPhase::kInstalling;
    ctx_.state.errorFlag = ErrorFlag::kNone;
    watcher_.shown = false;
    EXPECT_EQ(Ask("expect 269\n" + c.answer), c.result) << c.answer;
    EXPECT_EQ(failure_, "");
    EXPECT_EQ(ctx_.state.errorFlag, c.errorFlag) << c.answer;
    EXPECT_EQ(ctx_.state.installPhase, c.installPhase) << c.answer;
    ASSERT_TRUE(watcher_.shown);
    EXPECT_FALSE(watcher_.exitEnabled) << "Exit must be disabled while the prompt is open";
    EXPECT_TRUE(exitEnabledAfter_);
    EXPECT_EQ(watcher_.pos.x, 130);
    EXPECT_EQ(watcher_.pos.y, 110);
  }
  // The transcript collects all five cases; only the first seven matching lines, those of the
  // "answer yes" case, are compared.
  std::vector<std::string> lines =
      Only(ReadLines(transcriptPath_),
           {"disable 258", "enable 258", "text 270", "dialog 269", "dismiss 269", "script"});
  ASSERT_GE(lines.size(), 7u);
  // Exit is disabled before the message and dialog appear, and enabled again before the dismiss,
  // whose code 0 goes with Yes.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{"disable 258",
                                      "text 270 File \"C:\\VORN\\readme.txt\" has a newer "
                                      "modification time. Overwrite?",
                                      "dialog 269 [Vorn Setup]", "script expect 269",
                                      "script answer yes", "enable 258", "dismiss 269 0"}));
}

// Given Escape and Close, the prompt should stay open (they re-enable Exit, as any command does)
// until a real answer comes.
TEST_F(OverwritePromptTest, EscapeAndCloseLeaveItOpen) {
  // Escape and close each bring an "enable 258" but no dismiss; the second "expect 269" shows the
  // prompt is still up, and "answer no" closes it with code 2.
  EXPECT_EQ(Ask("expect 269\nkey esc\nclose\nexpect 269\nanswer no"), OverwriteAnswer::kNo);
  EXPECT_EQ(failure_, "");
  std::vector<std::string> lines =
      Only(ReadLines(transcriptPath_), {"disable 258", "enable 258", "dismiss 269", "script"});
  EXPECT_EQ(lines, (std::vector<std::string>{"disable 258", "script expect 269", "script key esc",
                                             "enable 258", "script close", "enable 258",
                                             "script expect 269", "script answer no", "enable 258",
                                             "dismiss 269 2"}));
}

TEST_F(OverwritePromptTest, WithoutAWizardWindowItStillAsks) {
  // With no wizard window there is nothing to position against or disable; only the answer is
  // checked.
  ctx_.state.wizardWindow = 0;
  std::vector<quarix_display::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(quarix_display::ParseScript("expect 269\nanswer all", &lines, &error));
  quarix_display::ScriptDisplay::Options options;
  options.timeout = std::chrono::seconds(5);
  quarix_display::ScriptDisplay display(std::move(lines), options);
  display.Start();
  EXPECT_EQ(AskOverwrite(ctx_, "%s", "x"), OverwriteAnswer::kAll);
  display.Stop();
}

TEST_F(OverwritePromptTest, UnattendedAnswersAllAtOnce) {
  // Unattended with no user side, the prompt answers at once without formatting the message or
  // opening a window.
  ctx_.state.unattended = true;
  ctx_.SetUi(nullptr);  // unattended, the console is the user side
  EXPECT_EQ(AskOverwrite(ctx_, "File \"%s\" has a newer modification time. Overwrite?", "C:\\X"),
            OverwriteAnswer::kAll);
  EXPECT_EQ(ctx_.state.overwriteMessage, "");  // nothing formatted
  EXPECT_TRUE(pm::VisibleTopLevelWindows().empty());
}

// Given a message longer than the buffer, it should be cut at 1,023 characters.
TEST_F(OverwritePromptTest, LongMessageIsCut) {
  // With a 2000-character path, the formatted message is far longer than the 1023 characters kept.
  std::string path(2000, 'a');
  std::vector<quarix_display::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(quarix_display::ParseScript("answer cancel", &lines, &error));
  quarix_display::ScriptDisplay::Options options;
  options.timeout = std::chrono::seconds(5);
  quarix_display::ScriptDisplay display(std::move(lines), options);
  display.Start();
  EXPECT_EQ(
      AskOverwrite(ctx_, "File \"%s\" has a newer modification time. Overwrite?", path.c_str()),
      OverwriteAnswer::kCancel);
  display.Stop();
  // The cut falls inside the path: 6 characters of "File \"" and then 1017 of the path's 2000.
  EXPECT_EQ(ctx_.state.overwriteMessage.size(), 1023u);
  EXPECT_EQ(ctx_.state.overwriteMessage, ("File \"" + path).substr(0, 1023));
}

}  // namespace
}  // namespace quarix
