// The user's input, delivered as a keyboard and a mouse deliver it. Every display hands its user's
// actions to the windows through these calls, the headless one as well as the one on screen, so a
// scripted run takes the path a user's key or click takes.
//
// Each call queues the input behind the messages already posted to the window's thread and returns
// at once: it never waits for that thread, which may be busy, or in a modal loop that waits for the
// very input queued behind it. The thread carries the input out on itself when its message loop (or
// a modal loop nested in it) dispatches it, in the order the input was queued; an input whose
// window is gone by then is dropped. Any thread; the caller needs no message queue.
#ifndef QUARIX_PM_INPUT_H_
#define QUARIX_PM_INPUT_H_

#include <cstdint>
#include <string>
#include <utility>

#include "pm/controls.h"
#include "pm/pm.h"

namespace pm {

// Names one queued input; 0 names none.
using InputId = uint64_t;

struct Input {
  enum class Kind {
    kFocus,    // a click into the window gives it the keyboard focus (WinSetFocus)
    kMessage,  // a key or a click as the window's class takes it: msg, mp1, mp2
    kText,     // what the user typed replaces the window's text (WinSetWindowText)
    kPlace,    // the frame moved, sized or raised at its border: x, y, cx, cy, flags
  };
  Kind kind = Kind::kMessage;
  ULONG msg = 0;
  MPARAM mp1 = 0, mp2 = 0;
  std::string text;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG flags = 0;  // SWP_*
};

// Queues the input for the window's thread. 0 when the window does not exist or its thread has no
// queue any more (nothing is queued).
InputId PostInput(HWND hwnd, Input input);
// The input has been carried out, or dropped with its window or its thread's queue. An input that a
// loop takes from the queue without dispatching it stays pending. True for 0. Any thread.
bool InputDone(InputId id);

// The user's gestures.
inline InputId PostFocus(HWND hwnd) { return PostInput(hwnd, Input{.kind = Input::Kind::kFocus}); }
inline InputId PostMessageInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PostInput(hwnd, Input{.kind = Input::Kind::kMessage, .msg = msg, .mp1 = mp1, .mp2 = mp2});
}
// A click on a button (a push button's press, a check box's or radio button's choice).
inline InputId PostClick(HWND button) { return PostMessageInput(button, BM_CLICK, 0, 0); }
// A virtual key (VK_*) pressed in the window.
inline InputId PostKey(HWND hwnd, USHORT vk) {
  return PostMessageInput(hwnd, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk));
}
inline InputId PostText(HWND hwnd, std::string text) {
  return PostInput(hwnd, Input{.kind = Input::Kind::kText, .text = std::move(text)});
}
// An item of a combo box's list picked.
inline InputId PostSelectItem(HWND combo, LONG index) {
  return PostMessageInput(combo, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(index)),
                          MPFROMSHORT(TRUE));
}
// A container record clicked: cursored and selected (the container checks it is one of its own).
inline InputId PostPickRecord(HWND container, PRECORDCORE record) {
  return PostMessageInput(container, CM_SETRECORDEMPHASIS, MPFROMP(record),
                          MPFROM2SHORT(TRUE, CRA_CURSORED | CRA_SELECTED));
}
// A slider's arm dragged to `pixels` from the shaft's start.
inline InputId PostSliderArm(HWND slider, LONG pixels) {
  return PostMessageInput(slider, SLM_SETSLIDERINFO,
                          MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                          MPFROMSHORT(static_cast<USHORT>(pixels)));
}
// Close chosen on the title bar.
inline InputId PostClose(HWND frame) { return PostMessageInput(frame, WM_CLOSE, 0, 0); }
// The frame moved or sized with the mouse, maximized, restored or raised (SWP_*).
inline InputId PostPlace(HWND frame, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
  return PostInput(
      frame,
      Input{.kind = Input::Kind::kPlace, .x = x, .y = y, .cx = cx, .cy = cy, .flags = flags});
}

}  // namespace pm

#endif  // QUARIX_PM_INPUT_H_
