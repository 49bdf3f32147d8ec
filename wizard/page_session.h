// What the wizard keeps while it runs, beside the install context: the page it shows, with the
// page's own state from its initialisation to its destruction. One page is open at a time, on the
// wizard thread only.
//
// A page finds the wizard in its window words: RunWizardPages (wizard/wizard_dlg_proc.h) hands the
// Wizard to each page dialog as its creation data, and the page keeps the pointer in QWL_USER from
// WM_INITDLG on, as a dialog procedure keeps its data.
#ifndef QUARIX_WIZARD_PAGE_SESSION_H_
#define QUARIX_WIZARD_PAGE_SESSION_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "core/install_context.h"
#include "pm/pm.h"

namespace quarix {

struct PageSession {
  // The wizard's context; set when the page opens.
  InstallContext* context = nullptr;
  InstallContext& ctx() const { return *context; }
  InstallState& state() const { return context->state; }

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
  // The destination page's folder icon, which every record of its container shows, and the names
  // the records point to (a deque keeps each name in place as more are added). The icon is loaded
  // when the page opens and released when it closes, after the container (and with it every
  // record that shows the icon) is gone.
  pm::HPOINTER folderIcon = 0;
  std::deque<std::string> directoryNames;
};

// One wizard: owned by whoever runs the pages (app/wizard_loop.cc, a test), and alive while they
// run.
struct Wizard {
  explicit Wizard(InstallContext& context) : ctx(context) {}
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  InstallContext& ctx;
  // The page shown now; `window` is NULLHANDLE between pages.
  PageSession page;
};

// The wizard a page window belongs to (its window words), or null for a window that is no page.
Wizard* WizardOf(pm::HWND page);

// The session of `page` if it is the page `wizard` shows, else null (a message for a page that is
// gone).
PageSession* SessionOf(Wizard* wizard, pm::HWND page);

// Ends the wizard from the page shown: dismisses `page` with 1, after setting wizardExitCode to
// `outcome` when it is not kNormal.
void EndWizard(PageSession& page, ExitCode outcome);

// Dismisses the page with 0: the wizard loop shows the page pageIndex names.
void ShowNextPage(PageSession& page);

// Enables or disables a control of the page (no-op when the page has no such control).
void EnableControl(pm::HWND page, pm::ULONG id, bool enable);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_SESSION_H_
