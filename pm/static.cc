// Static controls: text, group boxes, bitmaps and icons.
#include <cstdlib>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/resources.h"

namespace pm::internal {
namespace {

struct StaticState : ControlState {
  // For SS_BITMAP this is a bitmap resource id, and for SS_ICON a pointer handle from
  // WinLoadPointer; 0 shows nothing.
  ULONG handle = 0;  // bitmap id or pointer handle shown
};

}  // namespace

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto state = std::make_unique<StaticState>();
    WindowInfo info;
    QueryWindowInfo(hwnd, &info);
    ULONG kind = info.style & SS_PRIMARYSTYLES;
    // "#316" names resource 316.
    if ((kind == SS_BITMAP || kind == SS_ICON) && info.text.size() > 1 && info.text[0] == '#') {
      // strtoul stops at the first non-digit, so "#316" gives 316. Only module 0 is searched. A
      // bitmap id is kept only if the bitmap exists, while an icon keeps whatever WinLoadPointer
      // returns, which is 0 on failure.
      ULONG id = static_cast<ULONG>(std::strtoul(info.text.c_str() + 1, nullptr, 10));
      if (kind == SS_BITMAP && FindBitmap(0, id) != nullptr) state->handle = id;
      if (kind == SS_ICON) state->handle = WinLoadPointer(HWND_DESKTOP, 0, id);
    }
    ControlView view;
    view.staticHandle = state->handle;
    SetControl(hwnd, std::move(state));
    PublishView(hwnd, std::move(view));
    return 0;
  }
  StaticState* state = Control<StaticState>(hwnd);
  if (state != nullptr && msg == SM_QUERYHANDLE) return state->handle;
  // mp1 is stored without any lookup. The view is published and the window invalidated so that
  // observers redraw it.
  if (state != nullptr && msg == SM_SETHANDLE) {
    state->handle = static_cast<ULONG>(mp1);
    ControlView view;
    view.staticHandle = state->handle;
    PublishView(hwnd, std::move(view));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::internal
