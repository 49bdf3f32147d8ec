// The dialog procedure of every wizard page, and the loop that shows the pages.
#ifndef QUARIX_WIZARD_WIZARD_DLG_PROC_H_
#define QUARIX_WIZARD_WIZARD_DLG_PROC_H_

#include "core/exit_codes.h"
#include "pm/pm.h"
#include "wizard/page_session.h"

namespace quarix {

// Serves dialogs 330 to 341: WM_INITDLG (the page opens), WM_COMMAND (Next 371, Back 370, Exit 258,
// release notes 359; every other command, the dialog manager's own for Enter and Esc among them, is
// ignored), WM_CONTROL (the destination page), WM_CLOSE (the same as Exit, posted),
// kProgressMessage, kRunDoneMessage, kRunFailedMessage and kViewerClosedMessage; 0 for each. A
// message for a page that is no longer the one shown does nothing. Everything else goes to
// WinDefDlgProc. The page's Wizard is the creation data of WM_INITDLG (mp2), kept in the window
// words. Wizard thread.
pm::MRESULT WizardDlgProc(pm::HWND page, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2);

// Shows the page dialog 330 + pageIndex of wizard.ctx, modally with WizardDlgProc and `wizard` as
// its creation data, until a page ends the wizard (result 1) or a page cannot be shown (DID_ERROR,
// which ends it as Exit does). While an update check is pending the page shown is the update page,
// whatever pageIndex the check has set meanwhile. Returns wizardExitCode when a page or the install
// run could not go on; else ExitCode::kFailed when the install run was started and did not end
// finished (installRunStarted); else kNormal. At a normal end, a log section still open (the wizard
// was left while the run's end was being handled) gets its "<End>". Wizard thread, with its queue
// created.
ExitCode RunWizardPages(Wizard& wizard);

}  // namespace quarix

#endif  // QUARIX_WIZARD_WIZARD_DLG_PROC_H_
