#include "app/wizard_loop.h"

#include <cstdio>

#include "core/install_state.h"
#include "display/display.h"
#include "pm/pm.h"
#include "platform/process.h"
#include "resources/resources.h"

namespace quarix {

bool StartWindowSystem() {
  std::string error;
  if (!quarix_display::AttachFromEnvironment(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  // The installer starts as a text-mode program; it marks itself as a
  // window-system process before it creates its message queue.
  platform::ProcessInfoBlock* process = nullptr;
  platform::GetInfoBlocks(&process);
  process->type = platform::PT_PM;
  RegisterInstallerResources();
  InstallState& state = State();
  state.anchorBlock = pm::WinInitialize(0);
  state.messageQueue = pm::WinCreateMsgQueue(state.anchorBlock, 0);
  return true;
}

void RunWizardLoop() {
  InstallState& state = State();
  constexpr pm::ULONG kFirstPage = 330;
  // Each page is a new run of the same dialog procedure over dialog 330 +
  // pageIndex; a page ends the wizard with 1. Until the wizard's own page
  // procedure is built, the pages run with the default dialog procedure.
  for (;;) {
    pm::ULONG result =
        pm::WinDlgBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, pm::WinDefDlgProc, 0,
                      kFirstPage + state.pageIndex, nullptr);
    if (result == 1 || result == pm::DID_ERROR) break;
  }
  pm::WinDestroyMsgQueue(state.messageQueue);
  pm::WinTerminate(state.anchorBlock);
}

}  // namespace quarix
