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

int RunOverwriteDialog(InstallContext& ctx, const std::string& message) {
  ctx.state.overwriteMessage = message;
  RegisterInstallerResources();
  return static_cast<int>(pm::WinDlgBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, OverwriteDlgProc, 0,
                                        kOverwriteDialog, &ctx));
}

pm::MRESULT OverwriteDlgProc(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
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
          pm::WinDismissDlg(dialog, OVERWRITE_YES);
          break;
        case kNoButton:
          pm::WinDismissDlg(dialog, OVERWRITE_NO);
          break;
        case kAllButton:
          pm::WinDismissDlg(dialog, OVERWRITE_ALL);
          break;
        case kCancelButton:
          state.errorFlag = ErrorFlag::kOverwriteCancelled;
          state.cancelRequested = true;
          state.installPhase = InstallPhase::kAborted;
          pm::WinDismissDlg(dialog, OVERWRITE_CANCEL);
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
