/*
 * Implements the wizard's side of the installer's user interface: message boxes on the desktop,
 * the overwrite dialog with its question and answer logged, and the run's status, progress and end
 * reports sent to the wizard page. The run thread calls RunStarted first, which keeps its own
 * anchor block and queue in thread-local storage for its synchronous sends to the page. RunDone
 * sends the last report and then frees them, and ReleaseRunThreadQueue frees them for a run that
 * ends without RunDone.
 */
#include "wizard/wizard_ui.h"

#include "core/install_lock.h"
#include "core/message_log.h"
#include "core/product.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "wizard/overwrite_dialog.h"
#include "wizard/window_messages.h"

namespace quarix {

namespace {

// 0x4030 and 0x5040.
constexpr pm::ULONG kInformationStyle = pm::MB_OK | pm::MB_INFORMATION | pm::MB_MOVEABLE;
constexpr pm::ULONG kErrorStyle = pm::MB_OK | pm::MB_ERROR | pm::MB_SYSTEMMODAL | pm::MB_MOVEABLE;

// The run thread's own anchor block and queue (one run thread at a time).
thread_local pm::HAB t_anchor = 0;
// Zero means the calling thread has none, which ReleaseRunThreadQueue relies on.
thread_local pm::HMQ t_queue = 0;

}  // namespace

int WizardUi::ShowText(const std::string& text, MessageStyle style) {
  const InstallState& state = ctx_.state;
  // Before the header is loaded there is no caption: the box gets the default title.
  const char* caption = state.header.loaded ? state.header.caption.c_str() : nullptr;
  return static_cast<int>(
      pm::WinMessageBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, text.c_str(), caption, 0,
                        style == MessageStyle::kError ? kErrorStyle : kInformationStyle));
}

OverwriteAnswer WizardUi::AskOverwrite(const std::string& message) {
  RecordMessage(ctx_.ui(), message);
  const OverwriteAnswer answer = RunOverwriteDialog(ctx_, message);
  static constexpr const char* kAnswers[] = {"Answer: Yes", "Answer: All", "Answer: No",
                                             "Answer: Cancel"};
  // Indexes by the enum's value, so the texts must stay in OverwriteAnswer's order: Yes, All, No,
  // Cancel.
  RecordMessage(ctx_.ui(), kAnswers[static_cast<int>(answer)]);
  return answer;
}

void WizardUi::RunStarted() {
  t_anchor = pm::WinInitialize(0);
  t_queue = pm::WinCreateMsgQueue(t_anchor, 0);
}

void WizardUi::WaitingForInstallation() {
  pm::WinSetDlgItemText(ctx_.state.wizardWindow, kStatusText, kWaitingForInstallation);
}

void WizardUi::PackageStarted() {
  pm::WinSetDlgItemText(ctx_.state.wizardWindow, kStatusText, product::kAbortHint);
}

void WizardUi::ProgressChanged() {
  const pm::HWND window = ctx_.state.wizardWindow;
  // A null handle means there is no page to report to, so the report is dropped.
  if (window != pm::NULLHANDLE) pm::WinSendMsg(window, kProgressMessage, 0, 0);
}

void WizardUi::RunDone() {
  pm::WinSendMsg(ctx_.state.wizardWindow, kRunDoneMessage, 0, 0);
  // Runs only after the page has handled the message, because WinSendMsg waits for it.
  ReleaseRunThreadQueue();
}

void ReleaseRunThreadQueue() {
  if (t_queue != 0) pm::WinDestroyMsgQueue(t_queue);
  if (t_anchor != 0) pm::WinTerminate(t_anchor);
  // Zeroed so that a second call, such as ReleaseRunThreadQueue after RunDone, does nothing.
  t_queue = 0;
  t_anchor = 0;
}

}  // namespace quarix
