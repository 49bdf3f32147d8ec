#include "update/update_check.h"

#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

namespace {

constexpr pm::ULONG kNextButton = 371;
constexpr pm::ULONG kExitButton = 258;

// The page shown gets its buttons back and the Next command, sent: the wizard has acted on it when
// this returns.
void HandOverToWizard() {
  const pm::HWND page = State().wizardWindow;
  pm::WinEnableWindow(pm::WinWindowFromID(page, kNextButton), pm::TRUE);
  pm::WinEnableWindow(pm::WinWindowFromID(page, kExitButton), pm::TRUE);
  pm::WinSendMsg(page, pm::WM_COMMAND, pm::MPFROMSHORT(kNextButton),
                 pm::MPFROM2SHORT(pm::CMDSRC_OTHER, pm::FALSE));
}

}  // namespace

// TEMPORARY STAND-IN: no server is asked yet. The check ends at once the way a check that found no
// newer release ends, so that the wizard's update pages work end to end until the real check (the
// FTP transfer of the update information file, its keys and the version comparison) replaces the
// body of this function. Remove this comment with the stand-in.
void UpdateCheckThread(void*) {
  InstallState& s = State();
  const pm::HAB hab = pm::WinInitialize(0);
  const pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  s.pageIndex += 3;
  HandOverToWizard();
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
  s.newerVersionFound = false;
  s.updateCheckRunning = false;
  s.noUpdateOffered = true;
}

}  // namespace quarix
