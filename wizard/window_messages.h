// The wizard's own window messages. Both message parameters are 0 in every use.
#ifndef QUARIX_WIZARD_WINDOW_MESSAGES_H_
#define QUARIX_WIZARD_WINDOW_MESSAGES_H_

#include "pm/pm.h"

namespace quarix {

// filesDone changed; the progress page moves its slider.
inline constexpr pm::ULONG kProgressMessage = pm::WM_USER;
// The install run is over; installPhase says how.
inline constexpr pm::ULONG kRunDoneMessage = pm::WM_USER + 1;
// The text viewer's window has closed.
inline constexpr pm::ULONG kViewerClosedMessage = pm::WM_USER + 2;
// The install run could not go on (its log or a package's archive marker is missing) and did not
// report its end with kRunDoneMessage: the wizard ends at once with wizardExitCode, which the run
// thread set before it sent this.
inline constexpr pm::ULONG kRunFailedMessage = pm::WM_USER + 3;

}  // namespace quarix

#endif  // QUARIX_WIZARD_WINDOW_MESSAGES_H_
