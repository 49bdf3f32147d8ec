// Push buttons, check boxes and radio buttons.
#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// Per-window state, created on WM_CREATE and fetched by ButtonProc through Control<ButtonState>. A
// click keeps check at 0 or 1, but BM_SETCHECK stores whatever low word it is given.
struct ButtonState : ControlState {
  USHORT check = 0;
  bool hilite = false;
};

// Each handler here that changes check or hilite calls this afterwards, so the published view
// always carries both current values.
void Publish(HWND hwnd, const ButtonState& state) {
  ControlView view;
  view.check = state.check;
  view.hilite = state.hilite;
  PublishView(hwnd, std::move(view));
}

// The owner gets notifications only when its handle is above HWND_OBJECT; otherwise the parent
// does.
HWND NotifyTarget(HWND hwnd) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  return owner > HWND_OBJECT ? owner : WinQueryWindow(hwnd, QW_PARENT);
}

// The group of a button: its siblings from the closest one with WS_GROUP at or before it up to the
// next one with WS_GROUP, in creation order.
std::vector<HWND> GroupOf(HWND hwnd) {
  // If hwnd is not among the siblings, self stays 0 and the group is worked out around the first
  // sibling.
  std::vector<HWND> siblings = ChildWindows(WinQueryWindow(hwnd, QW_PARENT));
  size_t self = 0;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] == hwnd) self = i;
  }
  // A sibling whose info cannot be queried has style 0, so it never starts a group.
  auto style = [&](size_t i) {
    WindowInfo info;
    return QueryWindowInfo(siblings[i], &info) ? info.style : 0u;
  };
  // Example: siblings A(WS_GROUP), B, C, D(WS_GROUP). For C (index 2), first walks back to 0 and
  // end stops at 3, giving A, B, C. The group includes its own WS_GROUP sibling and stops before
  // the next one.
  size_t first = self;
  while (first > 0 && !(style(first) & WS_GROUP)) --first;
  size_t end = self + 1;
  while (end < siblings.size() && !(style(end) & WS_GROUP)) ++end;
  return std::vector<HWND>(siblings.begin() + first, siblings.begin() + end);
}

// A click unchecks only other auto radio buttons of the button class; plain radio buttons and
// other controls in the group keep their state.
bool IsAutoRadio(HWND hwnd) {
  WindowInfo info;
  return QueryWindowInfo(hwnd, &info) && info.className == WC_BUTTON &&
         (info.style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
}

void Click(HWND hwnd, ButtonState* state) {
  WindowInfo info;
  // A window that cannot be queried or is disabled ignores the click entirely.
  if (!QueryWindowInfo(hwnd, &info) || !info.enabled) return;
  HWND target = NotifyTarget(hwnd);
  switch (info.style & BS_PRIMARYSTYLES) {
    case BS_PUSHBUTTON:
      WinPostMsg(target, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(info.id)),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      // Returning here skips Publish and WM_CONTROL, so push buttons never send BN_CLICKED.
      return;
    case BS_AUTOCHECKBOX:
      // Any nonzero check, even one set by BM_SETCHECK, toggles to 0.
      state->check = state->check ? 0 : 1;
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND other : GroupOf(hwnd)) {
        // Unchecking goes through BM_SETCHECK so each sibling republishes and repaints itself
        // before this one is checked.
        if (other != hwnd && IsAutoRadio(other)) WinSendMsg(other, BM_SETCHECK, 0, 0);
      }
      state->check = 1;
      break;
    // BS_CHECKBOX and BS_RADIOBUTTON keep their check but are still republished and reported as
    // clicked.
    default:
      break;
  }
  Publish(hwnd, *state);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // WM_CONTROL is sent after the state is updated, so the owner's handler sees the new value
  // through BM_QUERYCHECK.
  WinSendMsg(target, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(info.id), BN_CLICKED),
             MPFROMHWND(hwnd));
}

}  // namespace

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    SetControl(hwnd, std::make_unique<ButtonState>());
    return 0;
  }
  ButtonState* state = Control<ButtonState>(hwnd);
  // Messages arriving before WM_CREATE has stored the state go to the default procedure.
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case BM_CLICK:
      Click(hwnd, state);
      return TRUE;
    case BM_QUERYCHECK:
      return state->check;
    case BM_SETCHECK: {
      USHORT old = state->check;
      state->check = SHORT1FROMMP(mp1);
      Publish(hwnd, *state);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case BM_QUERYHILITE:
      return state->hilite;
    case BM_SETHILITE: {
      bool old = state->hilite;
      state->hilite = SHORT1FROMMP(mp1) != 0;
      // Only the view changes; unlike BM_SETCHECK, no repaint is requested.
      Publish(hwnd, *state);
      return old;
    }
    case BM_SETDEFAULT: {
      // The default flag lives in the window's style, not in ButtonState, so it is changed under
      // the shared lock.
      std::lock_guard<std::mutex> lock(L().mu);
      if (Window* w = FindLocked(hwnd)) {
        w->style = SHORT1FROMMP(mp1) ? (w->style | BS_DEFAULT) : (w->style & ~BS_DEFAULT);
      }
      return TRUE;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::internal
