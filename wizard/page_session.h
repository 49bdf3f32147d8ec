// What the wizard keeps about the page it shows, beyond InstallState: the page's own state from its
// initialisation to its destruction. One page is open at a time, on the wizard thread only.
#ifndef QUARIX_WIZARD_PAGE_SESSION_H_
#define QUARIX_WIZARD_PAGE_SESSION_H_

#include <cstdint>
#include <vector>

#include "pm/pm.h"

namespace quarix {

struct PageSession {
  pm::HWND window = pm::NULLHANDLE;
  int32_t index = -1;        // the pageIndex the page was opened for
  bool waitingForm = false;  // page 332 while the update check runs
  // Next is disabled for a reason of the page's own (the progress page until the run has ended,
  // the waiting form until the check has), so the viewer's end does not enable it.
  bool nextHeld = false;
  // The install run works (progress page): from its start until its end has been handled.
  bool runWorking = false;
  // The page has been dismissed: later commands (a stale Next of the update check, a command the
  // page posted itself) do nothing.
  bool leaving = false;
  pm::HPOINTER icon = 0;         // the title bar's icon, released with the page
  std::vector<pm::HWND> hidden;  // controls moved to the object window, destroyed with the page
  bool destinationOpen = false;  // the destination page holds its icon and names
};

// The page shown now; `window` is NULLHANDLE between pages.
PageSession& CurrentPage();

// The session of `page` if it is the page shown, else null (a message for a page that is gone).
PageSession* SessionOf(pm::HWND page);

// Ends the wizard from the page shown: dismisses `page` with 1, after setting wizardExitCode to
// `exitCode` when it is not 0.
void EndWizard(PageSession& page, int exitCode);

// Dismisses the page with 0: the wizard loop shows the page pageIndex names.
void ShowNextPage(PageSession& page);

// Enables or disables a control of the page (no-op when the page has no such control).
void EnableControl(pm::HWND page, pm::ULONG id, bool enable);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_SESSION_H_
