// The install run in the wizard: started by the progress page on a worker thread, and the page's
// handling of its end.
#ifndef QUARIX_WIZARD_RUN_THREAD_H_
#define QUARIX_WIZARD_RUN_THREAD_H_

#include "pm/pm.h"
#include "wizard/page_session.h"

namespace quarix {

// Starts the install run for the progress page. installPhase becomes 1 before the thread starts, so
// that an Exit pressed at once only requests the abort. When no thread can be started, shows
// "Could not start the installation!" and ends the wizard with ExitCode::kSystem.
void StartInstallRun(PageSession& page);

// Thread entry of the install run: RunInstall on the InstallContext `context` points to (the
// page's, which outlives the thread), which ends with kRunDoneMessage to the page. A run that could
// not go on (ExitCode::kSystem, kNoMarker) sets wizardExitCode, sends kRunFailedMessage instead and
// releases the thread's queue.
void InstallRunThread(void* context);

// kRunDoneMessage on the progress page, while the run thread waits: Back and Next disabled; after a
// finished run the desktop objects and CONFIG.SYS; after an aborted one the question whether to
// delete the copied files, and on Yes the section's end ("<Removed>", "<End>") and the clean-up;
// then Next is enabled and posted, so the finish page follows.
void HandleRunDone(PageSession& page);

// kRunFailedMessage: the wizard ends at once with wizardExitCode.
void HandleRunFailed(PageSession& page);

}  // namespace quarix

#endif  // QUARIX_WIZARD_RUN_THREAD_H_
