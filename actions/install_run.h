// One installation: log section, base directory, selected packages, CONFIG.SYS backup and the
// product's setup command file.
#ifndef QUARIX_ACTIONS_INSTALL_RUN_H_
#define QUARIX_ACTIONS_INSTALL_RUN_H_

#include "core/exit_codes.h"
#include "core/install_context.h"

namespace quarix {

// Runs the installation on ctx, on the calling thread: the wizard's run thread, or the main thread
// when unattended. Begins with ctx.ui().RunStarted() and ends with ctx.ui().RunDone(), which in the
// wizard waits until the page has handled the run's end. installPhase tells how it ended.
//
// Before it opens the log it takes the installation lock (installLock, core/install_lock.h),
// waiting for another installation on the machine to end (ctx.ui().WaitingForInstallation() says
// so first), and keeps it when it returns kNormal: the caller gives it back once the section is
// closed and the CONFIG.SYS lines and desktop objects are made.
//
// Returns ExitCode::kNormal, or what the installer must end with when the run could not go on:
// kSystem after "Could not lock the installation on this machine (error %u). Installation
// aborted!", or after "Log file "%s" open failed! Installation aborted!" (the log could not be
// opened, or its section header could not be written), kNoMarker after "Could not find ZIP header
// in executable." (a selected package's marker is missing). Such a run stops at once, the lock
// given back: nothing more is extracted, CONFIG.SYS is not backed up and RunDone is not called.
ExitCode RunInstall(InstallContext& ctx);

// True when the product's runtime module QEBPMI.DLL is loaded in the system.
bool IsProductRuntimeLoaded();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_INSTALL_RUN_H_
