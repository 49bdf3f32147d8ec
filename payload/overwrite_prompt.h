// Asking before a newer file is replaced.
#ifndef QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
#define QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_

#include "pm/types.h"

namespace quarix {

inline constexpr int OVERWRITE_YES = 0;
inline constexpr int OVERWRITE_ALL = 1;
inline constexpr int OVERWRITE_NO = 2;
inline constexpr int OVERWRITE_CANCEL = 3;

// Unattended: OVERWRITE_ALL at once, nothing shown. Wizard: formats the message
// (at most 1,023 characters) and runs dialog 269 modally; returns its dismissal
// code (or the dialog manager's error value when the dialog cannot be created).
int AskOverwrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Dialog procedure of dialog 269. Runs on the thread that called AskOverwrite
// (the install run's). While it is open the wizard's Exit Installation button
// (item 258 of wizardWindow) is disabled; every command enables it again. Yes,
// No, All and Cancel end the dialog with OVERWRITE_YES, OVERWRITE_NO,
// OVERWRITE_ALL and OVERWRITE_CANCEL (Cancel also marks the run aborted:
// errorFlag 2, installPhase 2); any other command (Escape, Close) leaves it
// open.
pm::MRESULT OverwriteDlgProc(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1,
                             pm::MPARAM mp2);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
