#include "payload/progress.h"

#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

void ReportEntryProgress() {
  InstallState& s = State();
  ++s.filesDone;
  // Unattended runs have no window and must not even need a display.
  if (s.unattended) return;
  const pm::HWND window = s.wizardWindow;
  if (window != pm::NULLHANDLE) pm::WinSendMsg(window, UM_PROGRESS, 0, 0);
}

}  // namespace quarix
