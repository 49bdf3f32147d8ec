// The progress page's bar: slider 369, whose arm follows filesDone.
#ifndef QUARIX_WIZARD_PROGRESS_SLIDER_H_
#define QUARIX_WIZARD_PROGRESS_SLIDER_H_

#include <cstdint>

#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

// The arm position in pixels for filesDone of entryCount entries on a shaft of sliderLength pixels:
// sliderLength x filesDone / entryCount, computed in floating point and truncated toward zero, less
// one. -1 when entryCount is 0.
pm::LONG ProgressArmPosition(int32_t sliderLength, uint32_t filesDone, uint32_t entryCount);

// kProgressMessage on `page`: moves the arm of its slider 369 to the position for filesDone and
// archiveEntryCount of `state`. Ignored while a single file is being extracted (singleFileMode).
// The shaft length is asked of the slider once and kept in sliderLength. Wizard thread.
void MoveProgressSlider(InstallState& state, pm::HWND page);

}  // namespace quarix

#endif  // QUARIX_WIZARD_PROGRESS_SLIDER_H_
