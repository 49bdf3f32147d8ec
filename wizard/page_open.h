// A wizard page opening (WM_INITDLG): its layout, title and icon, contents, buttons and actions.
#ifndef QUARIX_WIZARD_PAGE_OPEN_H_
#define QUARIX_WIZARD_PAGE_OPEN_H_

#include "pm/pm.h"
#include "wizard/page_session.h"

namespace quarix {

// Initialises `page` (dialog 330 + its pageIndex): makes it the page `wizard` shows (wizardWindow
// and the page session), lays it out around the side picture, gives it the caption and the
// installer's icon, disables Back and fills the page. A step that cannot go on ends the wizard with
// its exit code (package 0's archive marker missing: ExitCode::kNoMarker). Wizard thread.
void InitializePage(Wizard& wizard, pm::HWND page);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PAGE_OPEN_H_
