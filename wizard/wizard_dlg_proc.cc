/*
 * Shows the wizard's pages as a chain of modal dialogs and routes each page's messages to the
 * session of the page shown. RunWizardPages opens one dialog per loop pass and reads the page to
 * show from the shared install state each time. WizardDlgProc keeps the Wizard from WM_INITDLG in
 * the window words, and every later message finds its session through them. When no session is
 * found, the message does nothing. On WM_DESTROY, ReleasePage frees what the session held and
 * zeroes its handles.
 */
#include "wizard/wizard_dlg_proc.h"

#include "core/exit_codes.h"
#include "resources/control_ids.h"
#include "wizard/destination_page.h"
#include "wizard/log_section.h"
#include "wizard/page_commands.h"
#include "wizard/page_flow.h"
#include "wizard/page_open.h"
#include "wizard/page_session.h"
#include "wizard/progress_slider.h"
#include "wizard/run_thread.h"
#include "wizard/window_messages.h"

namespace quarix {

namespace {

void Command(PageSession& page, pm::ULONG id) {
  switch (id) {
    case kNextButton:
      PageNext(page);
      break;
    case kBackButton:
      PageBack(page);
      break;
    case kExitButton:
      PageExit(page);
      break;
    case kReleaseNotesButton:
      PageReleaseNotes(page);
      break;
    default:
      break;  // Enter and Esc give DID_OK and DID_CANCEL: a page is left only by its buttons
  }
}

// The page is destroyed: what it held goes with it.
void ReleasePage(PageSession& page) {
  for (pm::HWND control : page.hidden) pm::WinDestroyWindow(control);
  page.hidden.clear();
  // The flag is cleared even when it was already false, so a second release never closes the
  // destination page twice.
  if (page.destinationOpen) CloseDestinationPage(page);
  page.destinationOpen = false;
  if (page.icon != 0) pm::WinDestroyPointer(page.icon);
  page.icon = 0;
  page.window = pm::NULLHANDLE;
}

}  // namespace

pm::MRESULT WizardDlgProc(pm::HWND page, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_INITDLG) {
    // The wizard comes as the dialog's creation data and stays in the page's window words.
    auto* wizard = static_cast<Wizard*>(pm::PVOIDFROMMP(mp2));
    pm::WinSetWindowPtr(page, pm::QWL_USER, wizard);
    if (wizard != nullptr) InitializePage(*wizard, page);
    return 0;
  }
  // A null session means this page is no longer the one shown, so the handlers below skip the
  // message.
  PageSession* session = SessionOf(WizardOf(page), page);
  switch (msg) {
    case pm::WM_COMMAND:
      if (session != nullptr) Command(*session, pm::SHORT1FROMMP(mp1));
      return 0;
    case pm::WM_CONTROL:
      // Control notifications that arrive while the page is being left are dropped.
      if (session != nullptr && session->index == kDestinationPage && !session->leaving) {
        DestinationPageControl(*session, mp1, mp2);
      }
      return 0;
    case pm::WM_CLOSE:
      // Posting, not calling, lets WM_CLOSE finish first. Exit then runs through the same Command
      // path as the button.
      pm::WinPostMsg(page, pm::WM_COMMAND, pm::MPFROMSHORT(kExitButton),
                     pm::MPFROM2SHORT(pm::CMDSRC_OTHER, pm::FALSE));
      return 0;
    case kProgressMessage:
      if (session != nullptr) MoveProgressSlider(session->state(), page);
      return 0;
    case kRunDoneMessage:
      if (session != nullptr) HandleRunDone(*session);
      return 0;
    case kRunFailedMessage:
      if (session != nullptr) HandleRunFailed(*session);
      return 0;
    case kViewerClosedMessage:
      if (session != nullptr) PageViewerClosed(*session);
      return 0;
    case pm::WM_DESTROY:
      if (session != nullptr) ReleasePage(*session);
      return pm::WinDefDlgProc(page, msg, mp1, mp2);
    default:
      return pm::WinDefDlgProc(page, msg, mp1, mp2);
  }
}

ExitCode RunWizardPages(Wizard& wizard) {
  InstallState& s = wizard.ctx.state;
  for (;;) {
    // A pending update check overrides pageIndex. For example, with no check pending and pageIndex
    // 2, dialog 332 is shown.
    const int32_t index = s.updateCheckPending ? kUpdateCheckPage : s.pageIndex.load();
    const pm::ULONG result =
        pm::WinDlgBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, WizardDlgProc, 0,
                      kFirstPageDialog + static_cast<pm::ULONG>(index), &wizard);
    // Any other result loops round and shows whatever page pageIndex now names.
    if (result == 1 || result == pm::DID_ERROR) break;
  }
  const ExitCode outcome = s.wizardExitCode;
  // A fatal code returns before EndLogSection, so no "<End>" is written for that run.
  if (outcome != ExitCode::kNormal) return outcome;
  EndLogSection(wizard.ctx);
  if (s.installRunStarted && s.installPhase != InstallPhase::kFinished) return ExitCode::kFailed;
  return ExitCode::kNormal;
}

}  // namespace quarix
