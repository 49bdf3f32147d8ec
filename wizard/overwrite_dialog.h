// Dialog 269, the question before a newer file is replaced, as the wizard shows it.
#ifndef QUARIX_WIZARD_OVERWRITE_DIALOG_H_
#define QUARIX_WIZARD_OVERWRITE_DIALOG_H_

#include <string>

#include "core/install_context.h"
#include "pm/pm.h"

namespace quarix {

// Shows `message` in dialog 269 modally on the calling thread (the install run's) and returns the
// answer it was dismissed with; kYes when the dialog cannot be created or ends another way. The
// dialog gets ctx as its creation data.
OverwriteAnswer RunOverwriteDialog(InstallContext& ctx, const std::string& message);

// Dialog procedure of dialog 269. While it is open the wizard's Exit Installation button (item 258
// of wizardWindow) is disabled; every command enables it again. Yes, No, All and Cancel end the
// dialog with the OverwriteAnswer's value: kYes, kNo, kAll and kCancel (Cancel also marks
// the run aborted: errorFlag 2, installPhase 2); any other command (Escape, Close) leaves it open.
// The title is the header's caption, the text the overwriteMessage of the install state; the dialog
// stands 30 pixels right of and above the wizard's lower left corner. The InstallContext it works
// on is the creation data of WM_INITDLG (mp2), which it keeps in its window words.
pm::MRESULT OverwriteDlgProc(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2);

}  // namespace quarix

#endif  // QUARIX_WIZARD_OVERWRITE_DIALOG_H_
