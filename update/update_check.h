// The update check: asks the maker's FTP server whether a newer release of the product exists, and
// hands the result to the wizard's pages through the install state.
#ifndef QUARIX_UPDATE_UPDATE_CHECK_H_
#define QUARIX_UPDATE_UPDATE_CHECK_H_

#include "core/install_context.h"

namespace quarix {

// The update check on ctx, on the calling thread. The wizard starts it on a worker thread of its
// own (UpdateCheckThread) after it has set updateCheckRunning and pageIndex 2 (the update page,
// which reopens in its waiting form).
//
// The check makes the boot drive's root the process's current directory, fetches the update
// information file with the FTP library's ftpget (InstallState::ftpGetEntry; none counts as a
// failed transfer) into the local copy there (replaced when the transfer succeeds, left in place
// afterwards), and reads its lines: the values of the keys version, date and location1 to location4
// (letters compared without regard to case; the last line of a key wins) go into webVersion,
// webDate and webLocation1 to webLocation4, each at most 255 characters, control characters shown
// as "?". A field whose key the file lacks keeps its value from an earlier check. A version that
// differs in any way from the built-in one, a missing one included, is a different release. When
// the file cannot be fetched or opened, the check reports "Unable to connect to Marowin.  We cannot
// tell if you have the current version." through ReportError, then sets errorFlag to 0 and
// installPhase back to its value before the report: the installation is not marked failed. The
// transfer's time-outs are the FTP library's.
//
// The check ends in one of two ways, and the wizard relies on exactly these steps:
// - a different release version found: pageIndex += 1; newerVersionFound = 1,
//   updateCheckRunning = 0, noUpdateOffered = 0; then Next (371) and Exit (258) of wizardWindow
//   are enabled and WM_COMMAND 371 is sent to wizardWindow;
// - otherwise (the same version, or the check failed after its message): pageIndex += 3; Next and
//   Exit enabled and WM_COMMAND 371 sent as above; then newerVersionFound = 0,
//   updateCheckRunning = 0, noUpdateOffered = 1.
// The send may reach a page that is already gone, when the check ends before the waiting page has
// opened: the wizard notices the changed pageIndex when that page opens. The worker owns an anchor
// block and queue for its life (it may show a message box and it sends).
void RunUpdateCheck(InstallContext& ctx);

// Thread entry of the update check worker: RunUpdateCheck on the InstallContext `context` points
// to, which must outlive the thread.
void UpdateCheckThread(void* context);

}  // namespace quarix

#endif  // QUARIX_UPDATE_UPDATE_CHECK_H_
