/*
 * Asks the user, from the install run's thread, whether a file should be replaced, through a modal
 * dialog tied to the shared InstallContext. RunOverwriteDialog stores the message in the install
 * state and passes the context as creation data. OverwriteDlgProc keeps that pointer in its window
 * words, fills the dialog from the state, and disables the wizard's Exit button until a command
 * arrives. The dismissal code is the OverwriteAnswer's value, which RunOverwriteDialog turns back
 * into the enum.
 */
#include "wizard/overwrite_dialog.h"

#include "core/install_context.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "resources/resources.h"
#include "wizard/window_messages.h"

namespace quarix {
namespace {

constexpr pm::LONG kOffset = 30;  // from the wizard's lower left corner

void EnableWizardExit(const InstallState& state, bool enable) {
  pm::HWND wizard = state.wizardWindow.load();
  if (wizard == pm::NULLHANDLE) return;
  pm::HWND exitButton = pm::WinWindowFromID(wizard, kExitButton);
  if (exitButton != pm::NULLHANDLE) pm::WinEnableWindow(exitButton, enable ? pm::TRUE : pm::FALSE);
}

}  // namespace

OverwriteAnswer RunOverwriteDialog(InstallContext& ctx, const std::string& message) {
  // Stored before the dialog exists because the procedure reads the text from the state at
  // WM_INITDLG, not from an argument.
  ctx.state.overwriteMessage = message;
  RegisterInstallerResources();
  const pm::ULONG code = pm::WinDlgBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, OverwriteDlgProc, 0,
                                       kOverwriteDialog, &ctx);
  switch (code) {
    case static_cast<pm::ULONG>(OverwriteAnswer::kAll):
      return OverwriteAnswer::kAll;
    case static_cast<pm::ULONG>(OverwriteAnswer::kNo):
      return OverwriteAnswer::kNo;
    case static_cast<pm::ULONG>(OverwriteAnswer::kCancel):
      return OverwriteAnswer::kCancel;
    default:
      // Yes, or a question that could not be shown: the file is replaced.
      return OverwriteAnswer::kYes;
  }
}

namespace {
// A dialog's dismissal code for `answer`.
pm::ULONG DismissalCode(OverwriteAnswer answer) { return static_cast<pm::ULONG>(answer); }
}  // namespace

pm::MRESULT OverwriteDlgProc(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  // The pointer is saved before it is read back below, so WM_INITDLG itself already finds it;
  // messages sent before WM_INITDLG find no pointer and go to the default procedure.
  if (msg == pm::WM_INITDLG) pm::WinSetWindowPtr(dialog, pm::QWL_USER, pm::PVOIDFROMMP(mp2));
  auto* ctx = static_cast<InstallContext*>(pm::WinQueryWindowPtr(dialog, pm::QWL_USER));
  if (ctx == nullptr) return pm::WinDefDlgProc(dialog, msg, mp1, mp2);
  InstallState& state = ctx->state;
  switch (msg) {
    case pm::WM_INITDLG: {
      pm::WinSetWindowText(dialog, state.header.caption.c_str());
      EnableWizardExit(state, false);
      pm::WinSetDlgItemText(dialog, kOverwriteQuestion, state.overwriteMessage.c_str());
      pm::HWND wizard = state.wizardWindow.load();
      pm::SWP pos;
      // The dialog is moved only when the wizard window is known and its position could be
      // queried; the 0,0 size is ignored because SWP_SIZE is not set.
      if (wizard != pm::NULLHANDLE && pm::WinQueryWindowPos(wizard, &pos)) {
        pm::WinSetWindowPos(dialog, pm::HWND_TOP, pos.x + kOffset, pos.y + kOffset, 0, 0,
                            pm::SWP_MOVE | pm::SWP_ZORDER);
      }
      return 0;
    }
    case pm::WM_COMMAND:
      EnableWizardExit(state, true);
      switch (pm::SHORT1FROMMP(mp1)) {
        case kYesButton:
          pm::WinDismissDlg(dialog, DismissalCode(OverwriteAnswer::kYes));
          break;
        case kNoButton:
          pm::WinDismissDlg(dialog, DismissalCode(OverwriteAnswer::kNo));
          break;
        case kAllButton:
          pm::WinDismissDlg(dialog, DismissalCode(OverwriteAnswer::kAll));
          break;
        case kCancelButton:
          // Setting cancelRequested together with the aborted phase makes EndOfRun report the run
          // as cancelled rather than failed.
          state.errorFlag = ErrorFlag::kOverwriteCancelled;
          state.cancelRequested = true;
          state.installPhase = InstallPhase::kAborted;
          pm::WinDismissDlg(dialog, DismissalCode(OverwriteAnswer::kCancel));
          break;
        default:
          break;  // Escape and Close: the question stays open
      }
      return 0;
    default:
      return pm::WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace quarix
