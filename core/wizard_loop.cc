/*
 * Attaches a display and runs the wizard's dialog pages when both the window-layer header and the
 * display header are present; otherwise starting prints a message and fails, and the loop does
 * nothing. StartWindowSystem must succeed before RunWizardLoop, which uses the anchor block and
 * queue it stores in the shared InstallState.
 */
#include "core/wizard_loop.h"

#include <cstdio>

#include "core/install_state.h"

#if __has_include("platform/pm.h") && __has_include("display/display.h")
#include "display/display.h"
#include "platform/pm.h"
#define QUARIX_HAVE_WINDOW_SYSTEM 1
#endif

namespace quarix {

#ifdef QUARIX_HAVE_WINDOW_SYSTEM

bool StartWindowSystem() {
  std::string error;
  if (!quarix_display::AttachFromEnvironment(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  InstallState& state = State();
  state.anchorBlock = pm::WinInitialize(0);
  state.messageQueue = pm::WinCreateMsgQueue(state.anchorBlock, 0);
  return true;
}

void RunWizardLoop() {
  InstallState& state = State();
  constexpr pm::ULONG kFirstPage = 330;
  for (;;) {
    pm::ULONG result =
        pm::WinDlgBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP, pm::WinDefDlgProc, 0,
                      kFirstPage + state.pageIndex, nullptr);
    // Any other result shows a page again, with pageIndex read anew on each pass to pick the
    // dialog id from kFirstPage.
    if (result == 1 || result == pm::DID_ERROR) break;
  }
  // Teardown runs in the reverse order of StartWindowSystem's setup: the queue goes first, then
  // the anchor block.
  pm::WinDestroyMsgQueue(state.messageQueue);
  pm::WinTerminate(state.anchorBlock);
}

#else

// Until the window layer is built, no display can be attached.
bool StartWindowSystem() {
  std::fprintf(
      stderr,
      "No display is available for the installation wizard; run with /U for an "
      "unattended installation.\n");
  return false;
}

void RunWizardLoop() {}

#endif

}  // namespace quarix
