// Standard frame windows: title bar, client window, sizing.
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {
namespace internal {

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CLOSE) {
    // Closing a frame is its client's decision; without one the thread's loop ends.
    if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
    // WM_QUIT is posted to the frame's own thread, so it is that thread's message loop that ends.
    WinPostMsg(hwnd, WM_QUIT, 0, 0);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The flags are stored under the lock before the title bar is made, because FormatFrame reads them
// back from the window table.
void CreateFrameControls(HWND frame, ULONG frameFlags) {
  {
    std::lock_guard<std::mutex> lock(L().mu);
    if (Window* w = FindLocked(frame)) w->frameFlags = frameFlags;
  }
  if (frameFlags & FCF_TITLEBAR) {
    WindowInfo info;
    QueryWindowInfo(frame, &info);
    // The title bar takes the frame's text and starts with zero size; FormatFrame gives it its
    // place.
    WinCreateWindow(frame, WC_TITLEBAR, info.text.c_str(), WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                    FID_TITLEBAR, nullptr, nullptr);
  }
  FormatFrame(frame);
}

// The flags are copied under the lock and the size is queried after the lock is released. The
// border width comes from the first flag that matches, in the order size border, dialog border,
// plain border; with none of them it is 0.
void FormatFrame(HWND frame) {
  WindowInfo info;
  ULONG flags;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(frame);
    if (w == nullptr) return;
    flags = w->frameFlags;
  }
  if (!QueryWindowInfo(frame, &info)) return;
  LONG border = 0;
  if (flags & FCF_SIZEBORDER) {
    border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
  } else if (flags & FCF_DLGBORDER) {
    border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
  } else if (flags & FCF_BORDER) {
    border = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
  }
  LONG title = 0;
  if (HWND bar = WinWindowFromID(frame, FID_TITLEBAR)) {
    title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    // The title bar sits at the top, inside the border. For a 400x300 frame with border 4 and
    // title 20, the bar goes to (4, 276) with size 392x20, and the client below goes to (4, 4)
    // with size 392x272.
    WinSetWindowPos(bar, 0, border, info.cy - border - title, info.cx - 2 * border, title,
                    SWP_MOVE | SWP_SIZE);
  }
  if (HWND client = WinWindowFromID(frame, FID_CLIENT)) {
    WinSetWindowPos(client, 0, border, border, info.cx - 2 * border, info.cy - 2 * border - title,
                    SWP_MOVE | SWP_SIZE);
  }
}

}  // namespace internal

using namespace internal;

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* frameFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE, ULONG resourceId, HWND* client) {
  ULONG flags = frameFlags ? *frameFlags : 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  // The frame is centred at three quarters of the screen. For example, a 1024x768 screen gives x
  // 128, y 96 and a size of 768x576.
  if (flags & FCF_SHELLPOSITION) {
    LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    x = sx / 8;
    y = sy / 8;
    cx = sx * 3 / 4;
    cy = sy * 3 / 4;
  }
  // WS_VISIBLE is held back so the frame is not shown before its client exists and has been
  // placed.
  HWND frame = WinCreateWindow(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, x, y, cx, cy,
                               NULLHANDLE, HWND_TOP, resourceId, nullptr, nullptr);
  if (frame == NULLHANDLE) return NULLHANDLE;
  CreateFrameControls(frame, flags);
  HWND c = NULLHANDLE;
  if (clientClass != nullptr) {
    c = WinCreateWindow(frame, clientClass, "", clientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                        HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (c == NULLHANDLE) {
      // The client's error is saved before the frame is destroyed and set again afterwards, so the
      // caller sees why the client failed.
      ERRORID e = WinGetLastError(0);
      WinDestroyWindow(frame);
      SetError(e);
      return NULLHANDLE;
    }
    // Formatting runs again because the client did not exist when CreateFrameControls formatted
    // the frame.
    FormatFrame(frame);
  }
  // The caller gets NULLHANDLE when no client class was given.
  if (client != nullptr) *client = c;
  if (frameStyle & WS_MAXIMIZED) {
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
  }
  if (frameStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}

}  // namespace pm
