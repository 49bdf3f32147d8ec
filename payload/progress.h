// Progress of the extraction: one step per processed entry.
#ifndef QUARIX_PAYLOAD_PROGRESS_H_
#define QUARIX_PAYLOAD_PROGRESS_H_

#include "pm/types.h"

namespace quarix {

// filesDone changed; the wizard's progress page moves its slider. Both
// parameters 0.
inline constexpr pm::ULONG UM_PROGRESS = 0x1000;  // WM_USER

// Counts filesDone up and, in wizard mode, sends UM_PROGRESS to wizardWindow
// and waits until the page has handled it. Unattended mode never touches the
// window system.
void ReportEntryProgress();

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_PROGRESS_H_
