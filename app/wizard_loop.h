// The wizard mode's use of the window system at start-up: attaching a display, creating the main
// thread's anchor block and queue, and the loop that shows the page dialogs.
#ifndef QUARIX_APP_WIZARD_LOOP_H_
#define QUARIX_APP_WIZARD_LOOP_H_

#include "core/exit_codes.h"
#include "core/install_context.h"

namespace quarix {

// Attaches the display named by the environment, marks the process as a window-system process,
// stores anchorBlock and messageQueue in ctx and makes the wizard ctx's user side (message boxes
// instead of console lines). On failure writes in one line on stderr why and what to do
// instead, and returns false (the program then ends with exit code 1). Main thread only.
bool StartWindowSystem(InstallContext& ctx);

// Runs the wizard's pages on ctx (RunWizardPages) until a page ends the wizard, then releases the
// queue and anchor block. Returns kNormal, or the outcome of a page or install run that could not
// go on, after its message. Main thread only.
ExitCode RunWizardLoop(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_APP_WIZARD_LOOP_H_
