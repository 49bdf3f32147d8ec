// Windows: classes, creation and destruction, the tree, positions, text, state.
#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {
namespace internal {
namespace {

// Removes hwnd from the desktop z-order list; a window not in the list is left as it is.
void RemoveFromZOrderLocked(HWND hwnd) {
  auto& z = L().zorder;
  z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// The caller holds L().mu. Unlinks the window from its parent's child list and from the z-order,
// but leaves it in the window table.
void DetachFromParentLocked(Window* w) {
  if (Window* p = FindLocked(w->parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
  }
  RemoveFromZOrderLocked(w->hwnd);
}

// Walks the PRESPARAMS entries, each an id and a byte count followed by cb bytes of value. Returns
// the first PP_FONTNAMESIZE value up to its first NUL, or an empty string when there is none.
std::string FontFromPresParams(const void* presParams) {
  if (presParams == nullptr) return {};
  const auto* pp = static_cast<const PRESPARAMS*>(presParams);
  const auto* p = reinterpret_cast<const uint8_t*>(pp->aparam);
  const uint8_t* end = p + pp->cb;
  while (p + 8 <= end) {
    ULONG id, cb;
    std::memcpy(&id, p, 4);
    std::memcpy(&cb, p + 4, 4);
    // An entry that runs past the block's cb ends the walk rather than being read.
    if (p + 8 + cb > end) break;
    if (id == PP_FONTNAMESIZE) {
      const char* s = reinterpret_cast<const char*>(p + 8);
      return std::string(s, strnlen(s, cb));
    }
    p += 8 + cb;
  }
  return {};
}

}  // namespace

// Sends WM_CONTROL with the control's id in the low word and code in the high word. Owners 0,
// HWND_DESKTOP and HWND_OBJECT are skipped.
void NotifyOwner(HWND control, USHORT code, MPARAM mp2) {
  HWND owner = WinQueryWindow(control, QW_OWNER);
  if (owner <= HWND_OBJECT) return;
  WinSendMsg(owner, WM_CONTROL,
             MPFROM2SHORT(static_cast<USHORT>(WinQueryWindowUShortId(control)), code), mp2);
}

// Replaces any earlier control state; for an unknown window the state is dropped.
void SetControl(HWND hwnd, std::unique_ptr<ControlState> state) {
  std::lock_guard<std::mutex> lock(L().mu);
  if (Window* w = FindLocked(hwnd)) w->control = std::move(state);
}

// An unchanged view sends no event. The id is copied out so that Notify runs without the layer
// lock.
void PublishView(HWND hwnd, ControlView view) {
  ULONG id;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(hwnd);
    if (w == nullptr || w->view == view) return;
    w->view = std::move(view);
    id = w->id;
  }
  Notify(MakeEvent(EventKind::kInvalidated, hwnd, id));
}

// kTextSet is sent even when the text did not change, after the lock is released.
void StoreWindowText(HWND hwnd, const std::string& text) {
  ULONG id;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) return;
    w->text = text;
    id = w->id;
  }
  Event e = MakeEvent(EventKind::kTextSet, hwnd, id, text);
  Notify(e);
}

// Maps each built-in class name to its procedure, with no class style and no window words.
// WinRegisterClass can later replace any of these entries.
void RegisterBuiltinClasses(Layer& l) {
  l.classes[WC_FRAME] = ClassInfo{FrameProc, 0, 0};
  l.classes[WC_TITLEBAR] = ClassInfo{TitleBarProc, 0, 0};
  l.classes[WC_BUTTON] = ClassInfo{ButtonProc, 0, 0};
  l.classes[WC_STATIC] = ClassInfo{StaticProc, 0, 0};
  l.classes[WC_ENTRYFIELD] = ClassInfo{EntryFieldProc, 0, 0};
  l.classes[WC_MLE] = ClassInfo{MleProc, 0, 0};
  l.classes[WC_SLIDER] = ClassInfo{SliderProc, 0, 0};
  l.classes[WC_COMBOBOX] = ClassInfo{ComboBoxProc, 0, 0};
  l.classes[WC_CONTAINER] = ClassInfo{ContainerProc, 0, 0};
}

}  // namespace internal

using namespace internal;

// Registering a name again replaces its procedure, style and word count for windows created
// afterwards. Existing windows keep the proc they copied at creation.
BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowDataBytes) {
  if (className == nullptr || proc == nullptr) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(L().mu);
  L().classes[className] = ClassInfo{proc, classStyle, windowDataBytes};
  return TRUE;
}

HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, void* controlData,
                     void* presParams) {
  HWND hwnd;
  bool shown;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    // The window belongs to the calling thread's queue; its procedure runs on that thread.
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    if (!q) {
      SetError(PMERR_NO_MSG_QUEUE);
      return NULLHANDLE;
    }
    // A null class name looks up the empty name.
    auto cls = L().classes.find(className ? className : "");
    if (cls == L().classes.end()) {
      SetError(PMERR_INVALID_WINDOW_CLASS);
      return NULLHANDLE;
    }
    Window* p = FindLocked(parent);
    if (p == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return NULLHANDLE;
    }
    auto w = std::make_unique<Window>();
    hwnd = L().nextHwnd++;
    w->hwnd = hwnd;
    w->parent = parent;
    // An unknown owner becomes none rather than making creation fail.
    w->owner = FindLocked(owner) ? owner : NULLHANDLE;
    w->id = id;
    w->className = cls->first;
    w->style = style;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    w->visible = (style & WS_VISIBLE) != 0;
    w->enabled = (style & WS_DISABLED) == 0;
    w->text = text ? text : "";
    w->font = FontFromPresParams(presParams);
    w->proc = cls->second.proc;
    w->queue = q;
    // windowDataBytes of zeroed storage, read and written through WinQueryWindowULong and
    // WinSetWindowULong.
    w->words.assign(cls->second.windowBytes, 0);
    if (w->className == WC_FRAME) w->kind = WindowKind::kFrame;
    p->children.push_back(hwnd);
    // Only desktop children join the z-order. HWND_BOTTOM puts the window last; any other
    // insertBehind puts it first.
    if (parent == HWND_DESKTOP) {
      if (insertBehind == HWND_BOTTOM) {
        L().zorder.push_back(hwnd);
      } else {
        L().zorder.insert(L().zorder.begin(), hwnd);
      }
    }
    shown = parent == HWND_DESKTOP && w->visible;
    // The window is in the table before WM_CREATE, so its procedure can already query and change
    // it.
    L().windows[hwnd] = std::move(w);
  }
  // WM_CREATE runs without the lock. A nonzero result destroys the half-made window and fails with
  // PMERR_INVALID_PARAMETER.
  if (CallProc(hwnd, WM_CREATE, MPFROMP(controlData), 0) != 0) {
    WinDestroyWindow(hwnd);
    SetError(PMERR_INVALID_PARAMETER);
    return NULLHANDLE;
  }
  // kWindowShown is sent only after WM_CREATE succeeds, and only for a visible top-level window.
  if (shown) Notify(MakeEvent(EventKind::kWindowShown, hwnd, id, text ? text : ""));
  return hwnd;
}

// On the owning thread it works depth first: WM_DESTROY to the window, then each child destroyed,
// then the window unlinked and freed. From another thread it forwards WM_PMX_DESTROY to the owning
// thread and returns that send's result.
BOOL WinDestroyWindow(HWND hwnd) {
  std::vector<HWND> children;
  ULONG id;
  bool otherThread;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLiveLocked(hwnd);
    if (w == nullptr) return FALSE;
    otherThread = w->queue->thread != std::this_thread::get_id();
    // On the owning thread this sets dismissed, so that a modal loop on this window ends; from
    // another thread the flag is left as it was.
    w->dismissed = !otherThread || w->dismissed;  // a modal loop of this window ends
    id = w->id;
  }
  // Destruction runs on the owning thread, where the window's procedure runs.
  if (otherThread) return WinSendMsg(hwnd, WM_PMX_DESTROY, 0, 0) != 0;
  CallProc(hwnd, WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(L().mu);
    // The children are copied because each recursive destroy edits this list.
    if (Window* w = FindLocked(hwnd)) children = w->children;
  }
  for (HWND c : children) WinDestroyWindow(c);
  {
    std::unique_ptr<Window> gone;
    std::lock_guard<std::mutex> lock(L().mu);
    auto it = L().windows.find(hwnd);
    // A WM_DESTROY handler may already have removed the window, in which case TRUE is returned
    // with no event.
    if (it == L().windows.end()) return TRUE;
    DetachFromParentLocked(it->second.get());
    if (L().focus == hwnd) L().focus = 0;
    // Wakes every thread waiting on the window's queue condition variable so that it sees the
    // window is gone.
    it->second->queue->cv.notify_all();
    // gone is declared before the lock, so the Window is freed after the lock is released.
    gone = std::move(it->second);
    L().windows.erase(it);
  }
  Notify(MakeEvent(EventKind::kWindowDestroyed, hwnd, id));
  return TRUE;
}

// WM_CLOSE posts WM_QUIT, WM_SETWINDOWPARAMS with WPM_TEXT stores the text, WM_SETICON and
// WM_QUERYICON keep an icon per window, and WM_CHAR passes to the owner. Any other message returns
// 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, 0, 0);
      return 0;
    case WM_SETWINDOWPARAMS: {
      const auto* wp = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
      // Without WPM_TEXT the message returns FALSE and the text is unchanged.
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        StoreWindowText(hwnd, wp->pszText ? wp->pszText : "");
        return TRUE;
      }
      return FALSE;
    }
    case WM_SETICON: {
      std::lock_guard<std::mutex> lock(L().mu);
      if (Window* w = FindLocked(hwnd)) w->icon = static_cast<HPOINTER>(mp1);
      return TRUE;
    }
    case WM_QUERYICON: {
      std::lock_guard<std::mutex> lock(L().mu);
      Window* w = FindLocked(hwnd);
      return w ? w->icon : 0;
    }
    case WM_CHAR: {
      // Keys a window does not use go to its owner (a control's dialog).
      HWND owner;
      {
        std::lock_guard<std::mutex> lock(L().mu);
        Window* w = FindLocked(hwnd);
        owner = w ? w->owner : 0;
      }
      // A chain of owners passes an unused key upward until a window with no real owner returns 0.
      if (owner > HWND_OBJECT) return WinSendMsg(owner, msg, mp1, mp2);
      return 0;
    }
    default:
      return 0;
  }
}

// The HAB is ignored. A destroyed window has left the table, so it reports FALSE.
BOOL WinIsWindow(HAB, HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  return FindLocked(hwnd) != nullptr;
}

// Searches only direct children, in child-list order, and the first match wins when ids repeat. A
// missing id returns NULLHANDLE without setting an error.
HWND WinWindowFromID(HWND parent, ULONG id) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* p = FindLocked(parent);
  if (p == nullptr) {
    SetError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  for (HWND c : p->children) {
    Window* w = FindLocked(c);
    if (w && w->id == id) return c;
  }
  return NULLHANDLE;
}

// Returns the whole id despite the name; an unknown window gives 0.
ULONG WinQueryWindowUShortId(HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  return w ? w->id : 0;
}

// QW_TOP is the first child in the list and QW_BOTTOM the last. QW_NEXT and QW_PREV step through
// the parent's child list and give NULLHANDLE at either end.
HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  switch (cmd) {
    case QW_PARENT:
      return w->parent;
    case QW_OWNER:
      return w->owner;
    case QW_TOP:
      return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
      return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
      Window* p = FindLocked(w->parent);
      if (p == nullptr) return NULLHANDLE;
      auto it = std::find(p->children.begin(), p->children.end(), hwnd);
      if (cmd == QW_NEXT) {
        return (it == p->children.end() || it + 1 == p->children.end()) ? NULLHANDLE : *(it + 1);
      }
      return (it == p->children.begin() || it == p->children.end()) ? NULLHANDLE : *(it - 1);
    }
    default:
      SetError(PMERR_INVALID_PARAMETER);
      return NULLHANDLE;
  }
}

// The window is appended to the new parent's children and, for the desktop, put first in the
// z-order; moving it to its own parent moves it to the end of the list. The third argument is
// ignored.
HWND WinSetParent(HWND hwnd, HWND newParent, BOOL) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  Window* p = FindLocked(newParent);
  if (w == nullptr || p == nullptr || !w->queue) {
    SetError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  HWND old = w->parent;
  DetachFromParentLocked(w);
  w->parent = newParent;
  p->children.push_back(hwnd);
  if (newParent == HWND_DESKTOP) L().zorder.insert(L().zorder.begin(), hwnd);
  return old;
}

// newOwner is stored as given, without a lookup.
HWND WinSetOwner(HWND hwnd, HWND newOwner) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  HWND old = w->owner;
  w->owner = newOwner;
  return old;
}

// HWND_DESKTOP reports the screen size at 0,0. For any other window, FindLiveLocked decides which
// ones count.
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp) {
  if (hwnd == HWND_DESKTOP) {
    *swp = SWP{};
    swp->cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    swp->cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    swp->hwnd = hwnd;
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLiveLocked(hwnd);
  if (w == nullptr) return FALSE;
  *swp = SWP{};
  swp->fl = (w->maximized ? SWP_MAXIMIZE : 0) | (w->visible ? SWP_SHOW : SWP_HIDE);
  swp->x = w->x;
  swp->y = w->y;
  swp->cx = w->cx;
  swp->cy = w->cy;
  swp->hwnd = hwnd;
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  LONG border = 0, screenX = 0, screenY = 0;
  // System values are read before the lock is taken, because WinQuerySysValue takes L().mu itself
  // for the screen size.
  if (fl & SWP_MAXIMIZE) {
    border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  }
  LONG oldCx, oldCy, newCx, newCy;
  bool shown = false, isFrame, topLevel;
  ULONG id;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLiveLocked(hwnd);
    if (w == nullptr) return FALSE;
    oldCx = w->cx;
    oldCy = w->cy;
    if (fl & SWP_MAXIMIZE) {
      // A maximized frame hides its sizing border just outside the screen.
      w->x = -border;
      w->y = -border;
      w->cx = screenX + 2 * border;
      w->cy = screenY + 2 * border;
      w->maximized = true;
    } else {
      if (fl & SWP_RESTORE) w->maximized = false;
      if (fl & SWP_MOVE) {
        w->x = x;
        w->y = y;
      }
      if (fl & SWP_SIZE) {
        w->cx = cx;
        w->cy = cy;
      }
    }
    topLevel = w->parent == HWND_DESKTOP;
    // Activation, or SWP_ZORDER behind HWND_TOP, moves a top-level window to the front, and
    // SWP_ZORDER behind HWND_BOTTOM moves it to the back. Any other insertBehind leaves the order
    // as it is.
    if (topLevel && ((fl & SWP_ACTIVATE) || ((fl & SWP_ZORDER) && insertBehind == HWND_TOP))) {
      RemoveFromZOrderLocked(hwnd);
      L().zorder.insert(L().zorder.begin(), hwnd);
    } else if (topLevel && (fl & SWP_ZORDER) && insertBehind == HWND_BOTTOM) {
      RemoveFromZOrderLocked(hwnd);
      L().zorder.push_back(hwnd);
    }
    if ((fl & SWP_SHOW) && !w->visible) {
      w->visible = true;
      // kWindowShown is prepared only for a top-level window that was hidden before this call.
      shown = topLevel;
    }
    if (fl & SWP_HIDE) w->visible = false;
    newCx = w->cx;
    newCy = w->cy;
    isFrame = w->kind != WindowKind::kPlain;
    id = w->id;
    text = w->text;
  }
  // After the lock is released, a size change reformats frames and sends WM_SIZE with the old and
  // new sizes, each truncated to 16 bits. Every call notifies kInvalidated, even when nothing
  // changed.
  if (newCx != oldCx || newCy != oldCy) {
    if (isFrame) FormatFrame(hwnd);
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
               MPFROM2SHORT(static_cast<USHORT>(newCx), static_cast<USHORT>(newCy)));
  }
  if (shown) Notify(MakeEvent(EventKind::kWindowShown, hwnd, id, text));
  Notify(MakeEvent(EventKind::kInvalidated, hwnd, id));
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  // Goes through WinSetWindowPos, so showing a hidden top-level window sends kWindowShown.
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE);
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp)) return FALSE;
  *rect = RECTL{0, 0, swp.cx, swp.cy};
  return TRUE;
}

// The rectangle and erase flag are ignored; the whole window is reported as invalidated.
BOOL WinInvalidateRect(HWND hwnd, const RECTL*, BOOL) {
  ULONG id;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    id = w->id;
  }
  Notify(MakeEvent(EventKind::kInvalidated, hwnd, id));
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  // Visible only if it and every ancestor up to the desktop are visible. A window under
  // HWND_OBJECT never is, and neither is one whose chain reaches a missing window.
  for (HWND h = hwnd; h != HWND_DESKTOP;) {
    Window* w = FindLocked(h);
    if (w == nullptr || !w->visible || h == HWND_OBJECT) return FALSE;
    h = w->parent;
  }
  return TRUE;
}

// The text goes through WM_SETWINDOWPARAMS, so a window procedure can intercept it;
// WinDefWindowProc stores it. The window is checked to exist before the send.
BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
  WNDPARAMS wp;
  wp.fsStatus = WPM_TEXT;
  wp.pszText = text ? text : "";
  wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
  {
    std::lock_guard<std::mutex> lock(L().mu);
    if (FindLocked(hwnd) == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
  }
  return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), 0) != 0;
}

LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetError(PMERR_INVALID_HWND);
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  if (size <= 0) return 0;
  // Copies at most size-1 bytes and NUL-terminates, returning the count copied: text "Hello" with
  // size 4 gives "Hel" and 3.
  size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = '\0';
  return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text) {
  HWND item = WinWindowFromID(dialog, id);
  return item ? WinSetWindowText(item, text) : FALSE;
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer) {
  HWND item = WinWindowFromID(dialog, id);
  if (item == NULLHANDLE) {
    // Clears the buffer for a missing item, as WinQueryWindowText does for an unknown window.
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, size, buffer));
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(dialog, id);
  return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  ULONG id;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLiveLocked(hwnd);
    if (w == nullptr) return FALSE;
    w->enabled = enable != FALSE;
    id = w->id;
  }
  // kEnabled is sent with the new state whether or not it changed.
  Notify(Event{EventKind::kEnabled, hwnd, id, {}, {}, enable ? 1 : 0});
  return TRUE;
}

BOOL WinEnableControl(HWND dialog, ULONG id, BOOL enable) {
  HWND item = WinWindowFromID(dialog, id);
  return item ? WinEnableWindow(item, enable) : FALSE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  return w && w->enabled;
}

// Focus may move to any window in the table. The old window gets WM_SETFOCUS with FALSE before the
// new one gets TRUE, and refocusing the same window sends nothing.
BOOL WinSetFocus(HWND, HWND hwnd) {
  HWND old;
  ULONG id;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetError(PMERR_INVALID_HWND);
      return FALSE;
    }
    id = w->id;
    old = L().focus;
    L().focus = hwnd;
  }
  if (old == hwnd) return TRUE;
  if (old != 0) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), FALSE);
  WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(hwnd), TRUE);
  Notify(MakeEvent(EventKind::kFocusChanged, hwnd, id));
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  std::lock_guard<std::mutex> lock(L().mu);
  return L().focus;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return 0;
  // QWL_USER reads the user field. Any other index is a byte offset into the window words and
  // needs 4 bytes in range: with 8 bytes, indexes 0 to 4 work and 5 gives 0.
  if (index == QWL_USER) return static_cast<ULONG>(w->user);
  if (index < 0 || static_cast<size_t>(index) + 4 > w->words.size()) return 0;
  ULONG v;
  // The copy goes through memcpy, so a byte offset need not be aligned.
  std::memcpy(&v, w->words.data() + index, 4);
  return v;
}

// Uses the same ranges as WinQueryWindowULong; an out-of-range index fails without setting an
// error.
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWL_USER) {
    w->user = value;
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) + 4 > w->words.size()) return FALSE;
  std::memcpy(w->words.data() + index, &value, 4);
  return TRUE;
}

void* WinQueryWindowPtr(HWND hwnd, LONG index) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  // Only QWL_USER holds a pointer, and it is the same field that WinSetWindowULong writes for
  // QWL_USER.
  return (w && index == QWL_USER) ? reinterpret_cast<void*>(w->user) : nullptr;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr || index != QWL_USER) return FALSE;
  w->user = reinterpret_cast<uintptr_t>(p);
  return TRUE;
}

// The screen size comes from SetScreenSize when both values are set, and otherwise from the
// current machine's settings. Every other index listed returns a fixed constant.
LONG WinQuerySysValue(HWND, LONG index) {
  switch (index) {
    case SV_CXSCREEN:
    case SV_CYSCREEN: {
      {
        std::lock_guard<std::mutex> lock(L().mu);
        if (L().screenCx > 0 && L().screenCy > 0)
          return index == SV_CXSCREEN ? L().screenCx : L().screenCy;
      }
      const auto& settings = platform::CurrentMachine().settings;
      return index == SV_CXSCREEN ? settings.screenWidth : settings.screenHeight;
    }
    case SV_CYTITLEBAR:
      return 18;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
      return 4;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
      return 3;
    case SV_CXBORDER:
    case SV_CYBORDER:
      return 1;
    case SV_CXPOINTER:
    case SV_CYPOINTER:
      return 32;
    default:
      SetError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
  }
}

// A snapshot copied under the lock: its fields agree with one another but can be stale once
// returned.
bool QueryWindowInfo(HWND hwnd, WindowInfo* info) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return false;
  info->hwnd = hwnd;
  info->parent = w->parent;
  info->owner = w->owner;
  info->id = w->id;
  info->className = w->className;
  info->text = w->text;
  info->font = w->font;
  info->style = w->style;
  info->x = w->x;
  info->y = w->y;
  info->cx = w->cx;
  info->cy = w->cy;
  info->visible = w->visible;
  info->enabled = w->enabled;
  // Message boxes count as dialogs too.
  info->isDialog = w->kind == WindowKind::kDialog || w->kind == WindowKind::kMessageBox;
  info->isMessageBox = w->kind == WindowKind::kMessageBox;
  info->inModalLoop = w->inModalLoop;
  info->icon = w->icon;
  info->frameFlags = w->frameFlags;
  info->messageBoxStyle = w->messageBoxStyle;
  info->maximized = w->maximized;
  return true;
}

bool QueryControlView(HWND hwnd, ControlView* view) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return false;
  *view = w->view;
  return true;
}

// Returns a copy, so callers can destroy windows while they iterate.
std::vector<HWND> ChildWindows(HWND parent) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(parent);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> VisibleTopLevelWindows() {
  std::lock_guard<std::mutex> lock(L().mu);
  std::vector<HWND> out;
  // Front to back in z-order; windows that are hidden or no longer in the table are skipped.
  for (HWND h : L().zorder) {
    Window* w = FindLocked(h);
    if (w && w->visible) out.push_back(h);
  }
  return out;
}

// A value that is not positive leaves the current metric unchanged.
void SetDialogFontMetrics(LONG averageCharWidth, LONG charHeight) {
  std::lock_guard<std::mutex> lock(L().mu);
  if (averageCharWidth > 0) L().charWidth = averageCharWidth;
  if (charHeight > 0) L().charHeight = charHeight;
}

void SetScreenSize(LONG cx, LONG cy) {
  std::lock_guard<std::mutex> lock(L().mu);
  // Both values must be positive; otherwise both reset to 0, and WinQuerySysValue falls back to
  // the machine settings.
  L().screenCx = cx > 0 && cy > 0 ? cx : 0;
  L().screenCy = cx > 0 && cy > 0 ? cy : 0;
}

LONG DialogUnitsToPixelsX(LONG units) {
  std::lock_guard<std::mutex> lock(L().mu);
  // A quarter of the average character width per unit, rounded to nearest: 10 units at width 7
  // give (70+2)/4 = 18.
  return (units * L().charWidth + 2) / 4;
}

LONG DialogUnitsToPixelsY(LONG units) {
  std::lock_guard<std::mutex> lock(L().mu);
  // An eighth of the character height per unit, rounded to nearest: 10 units at height 16 give
  // (160+4)/8 = 20.
  return (units * L().charHeight + 4) / 8;
}

}  // namespace pm
