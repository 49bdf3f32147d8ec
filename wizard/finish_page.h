// What the finish page (341) says about the run it follows. After a finished run it keeps its
// template's texts; after a run that did not finish, its title, its text 356 and its restart line
// 358 say what happened instead: cancelled or failed, and whether the files the run had copied were
// removed. The page's controls stay as they are.
#ifndef QUARIX_WIZARD_FINISH_PAGE_H_
#define QUARIX_WIZARD_FINISH_PAGE_H_

#include <cstdint>
#include <string>

#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

enum class RunEnd {
  kFinished,    // everything installed
  kIncomplete,  // the files are installed, but a desktop object, CONFIG.SYS or the log failed
  kCancelled,   // the user cancelled the run (Exit, or Cancel at the overwrite prompt)
  kFailed,      // an error stopped the run
};

// How the run ended, from the install state as the wizard left it when the finish page opens
// (after the section's end record).
RunEnd EndOfRun(const InstallState& state);

// The page's texts, with %PRODUCT% still in them; an empty text keeps the template's.
struct FinishTexts {
  std::string title;    // 349
  std::string outcome;  // 356
  std::string restart;  // 358
};

// `cleanedUp`: the user let the clean-up run; `filesLeft`: the files it could not delete.
FinishTexts FinishPageTexts(RunEnd end, bool cleanedUp, uint32_t filesLeft);

// Sets the texts of the finish page `page` for the run `state` records. Wizard thread.
void ShowRunOutcome(const InstallState& state, pm::HWND page);

}  // namespace quarix

#endif  // QUARIX_WIZARD_FINISH_PAGE_H_
