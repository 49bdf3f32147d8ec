// Sliders: an arm on a horizontal shaft, positioned in pixels or in scale increments.
#include <algorithm>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// The arm position is kept in pixels. increments comes from the SLDCDATA given at creation, and
// any conversion to or from increment values needs at least 2.
struct SliderState : ControlState {
  LONG arm = 0;  // pixels from the shaft's start; may be set outside the shaft
  USHORT increments = 0;
};

// Usable shaft width: the window width minus one margin at each side, clamped to 0, and 0 when the
// window can't be queried. With cx 200 and a margin of 10 it is 180.
LONG ShaftLength(HWND hwnd) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp)) return 0;
  return std::max<LONG>(0, swp.cx - 2 * kSliderShaftMargin);
}

}  // namespace

MRESULT SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto state = std::make_unique<SliderState>();
    // Without control data the slider has no increments, so increment queries return 0 and
    // increment sets fail.
    if (const auto* data = static_cast<const SLDCDATA*>(PVOIDFROMMP(mp1))) {
      state->increments = data->usScale1Increments;
    }
    SetControl(hwnd, std::move(state));
    return 0;
  }
  SliderState* state = Control<SliderState>(hwnd);
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SLM_QUERYSLIDERINFO: {
      LONG shaft = ShaftLength(hwnd);
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        return MRFROM2SHORT(static_cast<USHORT>(shaft), static_cast<USHORT>(swp.cy));
      }
      if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE) {
        if (state->increments < 2 || shaft == 0) return 0;
        // Rounds to the nearest increment: arm 90 on a 180-pixel shaft with 5 increments gives
        // (90*4+90)/180 = 2.
        LONG inc = (state->arm * (state->increments - 1) + shaft / 2) / shaft;
        return MRFROMSHORT(static_cast<USHORT>(inc));
      }
      // The arm in pixels is truncated to 16 bits in the low word, with the shaft length in the
      // high word.
      return MRFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(state->arm)),
                          static_cast<USHORT>(shaft));
    }
    case SLM_SETSLIDERINFO: {
      if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return FALSE;
      LONG value = static_cast<SHORT>(SHORT1FROMMP(mp2));
      if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE) {
        if (state->increments < 2) return FALSE;
        // The inverse of the query, truncating: increment 2 of 5 on a 180-pixel shaft gives
        // 2*180/4 = 90.
        value = value * ShaftLength(hwnd) / (state->increments - 1);
      }
      // The value is not clamped, so the arm can sit beyond either end of the shaft.
      state->arm = value;
      ControlView view;
      view.sliderArm = value;
      PublishView(hwnd, std::move(view));
      // The notification goes out even when the arm did not move, although PublishView skips a
      // view that is unchanged.
      Notify(Event{EventKind::kSliderArm, hwnd, WinQueryWindowUShortId(hwnd), {}, {}, value});
      return TRUE;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::internal
