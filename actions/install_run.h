// One installation: log section, base directory, selected packages, CONFIG.SYS backup and
// the product's setup command file.
#ifndef QUARIX_ACTIONS_INSTALL_RUN_H_
#define QUARIX_ACTIONS_INSTALL_RUN_H_

#include "pm/types.h"

namespace quarix {

// The run is over; installPhase says how. Both parameters 0.
inline constexpr pm::ULONG UM_RUN_DONE = 0x1001;  // WM_USER + 1

// Wizard mode: thread entry (own anchor block and queue; ends by sending UM_RUN_DONE).
// Unattended: a plain call on the main thread.
void RunInstall();

// True when the product's runtime module QEBPMI.DLL is loaded in the system.
bool IsProductRuntimeLoaded();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_INSTALL_RUN_H_
