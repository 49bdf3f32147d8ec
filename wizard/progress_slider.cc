/*
 * Turns the file count into the slider arm's position and sends it, asking the slider for its
 * shaft length only on the first move.
 */
#include "wizard/progress_slider.h"

#include "core/install_state.h"
#include "pm/controls.h"
#include "resources/control_ids.h"

namespace quarix {

pm::LONG ProgressArmPosition(int32_t sliderLength, uint32_t filesDone, uint32_t entryCount) {
  pm::LONG position = 0;
  if (entryCount != 0) {
    // Example: 378 pixels and 1 of 3 files give 126.0, so the arm is at 125.
    position = static_cast<pm::LONG>(static_cast<double>(sliderLength) * filesDone / entryCount);
  }
  // Less one: no files done puts the arm at -1, and all done puts it at sliderLength - 1.
  return position - 1;
}

void MoveProgressSlider(InstallState& s, pm::HWND page) {
  if (s.singleFileMode) return;
  const pm::MPARAM armInRange = pm::MPFROM2SHORT(pm::SMA_SLIDERARMPOSITION, pm::SMA_RANGEVALUE);
  if (s.sliderLength == 0) {
    // The answer carries the shaft length in pixels in its high half.
    const pm::MRESULT info =
        pm::WinSendDlgItemMsg(page, kProgressSlider, pm::SLM_QUERYSLIDERINFO, armInRange, 0);
    s.sliderLength = pm::SHORT2FROMMR(info);
  }
  const pm::LONG position = ProgressArmPosition(s.sliderLength, s.filesDone, s.archiveEntryCount);
  pm::WinSendDlgItemMsg(page, kProgressSlider, pm::SLM_SETSLIDERINFO, armInRange,
                        pm::MPFROMSHORT(static_cast<pm::USHORT>(static_cast<pm::SHORT>(position))));
}

}  // namespace quarix
