// Dialogs from templates, modal loops, dismissal and the default dialog procedure.
#include <cstring>
#include <vector>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"
#include "pm/resources.h"

namespace pm {
namespace internal {
namespace {

// The dialog `arg` is dismissed or gone. Lock held (GetNext's stop).
bool DismissedLocked(void* arg) {
  // The handle travels through the void* argument as an integer. A failed lookup means the dialog
  // was destroyed, and that ends the wait the same way a dismissal does.
  Window* w = FindLocked(static_cast<HWND>(reinterpret_cast<uintptr_t>(arg)));
  return w == nullptr || w->dismissed;
}

// This takes the lock itself, so it must not be called while the lock is held. DismissedLocked is
// the form for GetNext, which already holds it.
bool Dismissed(void* arg) {
  std::lock_guard<std::mutex> lock(L().mu);
  return DismissedLocked(arg);
}

// A presentation parameter list with one font entry, kept alive for the call.
std::vector<uint8_t> FontPresParams(PCSZ font) {
  // A null font yields an empty buffer, and callers then pass no presentation parameters. The
  // layout is a total count cb, then one entry of id, length and the terminated name. For example,
  // "9.X" gives len 4, cb 12 and a 16-byte buffer.
  std::vector<uint8_t> buf;
  if (font == nullptr) return buf;
  ULONG len = static_cast<ULONG>(std::strlen(font)) + 1;
  ULONG cb = 8 + len;
  buf.resize(4 + cb);
  std::memcpy(buf.data(), &cb, 4);
  ULONG id = PP_FONTNAMESIZE;
  std::memcpy(buf.data() + 4, &id, 4);
  std::memcpy(buf.data() + 8, &len, 4);
  std::memcpy(buf.data() + 12, font, len);
  return buf;
}

// Returns the first child, in ChildWindows order, that is an enabled push button with BS_DEFAULT.
// It returns NULLHANDLE when there is none, which makes Enter fall back to DID_OK.
HWND DefaultPushButton(HWND dialog) {
  for (HWND c : ChildWindows(dialog)) {
    WindowInfo info;
    if (QueryWindowInfo(c, &info) && info.className == WC_BUTTON &&
        (info.style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON && (info.style & BS_DEFAULT) &&
        info.enabled) {
      return c;
    }
  }
  return NULLHANDLE;
}

}  // namespace

// Returns the result stored by WinDismissDlg. It returns DID_ERROR if the dialog is unknown at the
// start or was destroyed during the loop. The lock is released around each window call, since
// those calls take it again.
ULONG RunModalLoop(HWND dialog) {
  HWND owner;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(dialog);
    if (w == nullptr) return DID_ERROR;
    owner = w->owner;
  }
  void* arg = reinterpret_cast<void*>(static_cast<uintptr_t>(dialog));
  // A dialog dismissed while it was being set up is never shown.
  if (!Dismissed(arg)) {
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  }
  {
    std::lock_guard<std::mutex> lock(L().mu);
    if (Window* w = FindLocked(dialog)) w->inModalLoop = true;
  }
  // A modal dialog blocks input to its owner while it runs.
  bool ownerWasEnabled = owner > HWND_OBJECT && WinIsWindowEnabled(owner);
  if (ownerWasEnabled) WinEnableWindow(owner, FALSE);
  QMSG qmsg;
  // The loop ends once DismissedLocked reports the dialog dismissed or destroyed, checked while
  // GetNext holds the lock.
  while (GetNext(&qmsg, DismissedLocked, arg)) {
    if (qmsg.msg == WM_QUIT) {
      // The thread's outer loop must still see the quit.
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
      WinDismissDlg(dialog, 0);
      break;
    }
    WinDispatchMsg(0, &qmsg);
  }
  if (ownerWasEnabled) WinEnableWindow(owner, TRUE);
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLocked(dialog);
  if (w == nullptr) return DID_ERROR;
  w->inModalLoop = false;
  return w->result;
}

}  // namespace internal

using namespace internal;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                void* createParams) {
  const DialogTemplate* t = FindDialogTemplate(module, id);
  if (t == nullptr) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  // The template height excludes the title bar, so the bar's pixel height is added after the unit
  // conversion.
  LONG title = (t->frameFlags & FCF_TITLEBAR) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
  std::vector<uint8_t> dialogFont = FontPresParams(t->font);
  // The dialog is created without WS_VISIBLE so it stays hidden until it is shown for the modal
  // loop. dialogFont must outlive this call.
  HWND dlg = WinCreateWindow(
      parent, WC_FRAME, t->title, t->style & ~WS_VISIBLE, DialogUnitsToPixelsX(t->x),
      DialogUnitsToPixelsY(t->y), DialogUnitsToPixelsX(t->cx), DialogUnitsToPixelsY(t->cy) + title,
      owner, HWND_TOP, t->id, nullptr, dialogFont.empty() ? nullptr : dialogFont.data());
  if (dlg == NULLHANDLE) return NULLHANDLE;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(dlg);
    w->kind = WindowKind::kDialog;
    w->frameFlags = t->frameFlags;
  }
  CreateFrameControls(dlg, t->frameFlags);
  for (const DialogItem& item : t->items) {
    std::vector<uint8_t> font = FontPresParams(item.font ? item.font : t->font);
    // Control data is passed only for entry fields with a positive limit and sliders with positive
    // increments. Other controls get nullptr and keep their own defaults.
    ENTRYFDATA entry{sizeof(ENTRYFDATA), static_cast<USHORT>(item.textLimit), 0, 0};
    SLDCDATA slider{sizeof(SLDCDATA), item.sliderIncrements, 0, 0, 0};
    void* data = nullptr;
    if (std::strcmp(item.className, WC_ENTRYFIELD) == 0 && item.textLimit > 0) data = &entry;
    if (std::strcmp(item.className, WC_SLIDER) == 0 && item.sliderIncrements > 0) data = &slider;
    HWND c = WinCreateWindow(dlg, item.className, item.text, item.style,
                             DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
                             DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy), dlg,
                             HWND_BOTTOM, item.id, data, font.empty() ? nullptr : font.data());
    // One failed control destroys the whole dialog, and the failure is reported as a missing
    // resource.
    if (c == NULLHANDLE) {
      WinDestroyWindow(dlg);
      SetError(PMERR_RESOURCE_NOT_FOUND);
      return NULLHANDLE;
    }
  }
  {
    std::lock_guard<std::mutex> lock(L().mu);
    // The procedure is installed before WM_INITDLG so that message reaches it. Without one,
    // WinDefDlgProc is used.
    FindLocked(dlg)->proc = dialogProc ? dialogProc : WinDefDlgProc;
  }
  CallProc(dlg, WM_INITDLG, 0, MPFROMP(createParams));
  return dlg;
}

ULONG WinProcessDlg(HWND dialog) {
  WindowInfo info;
  if (!QueryWindowInfo(dialog, &info)) return DID_ERROR;
  // A dialog dismissed during WM_INITDLG is neither shown nor announced. The info is queried again
  // so the event carries the current title.
  if (!Dismissed(reinterpret_cast<void*>(static_cast<uintptr_t>(dialog)))) {
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    QueryWindowInfo(dialog, &info);
    Notify(MakeEvent(EventKind::kDialogShown, dialog, info.id, info.text));
  }
  ULONG result = RunModalLoop(dialog);
  // The dismissal event is sent even for a dialog that was never shown.
  Notify(Event{EventKind::kDialogDismissed, dialog, info.id, {}, {}, static_cast<LONG>(result)});
  return result;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                void* createParams) {
  {
    std::lock_guard<std::mutex> lock(L().mu);
    // This is checked before anything is created, so a thread without a queue leaves no window
    // behind.
    if (!CurrentQueueLocked()) {
      SetError(PMERR_NO_MSG_QUEUE);
      return DID_ERROR;
    }
  }
  HWND dlg = WinLoadDlg(parent, owner, dialogProc, module, id, createParams);
  if (dlg == NULLHANDLE) return DID_ERROR;
  ULONG result = WinProcessDlg(dlg);
  WinDestroyWindow(dlg);
  return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLiveLocked(dialog);
  if (w == nullptr) return FALSE;
  // This only marks the dialog. The notify wakes the queue's waiter, whose stop check then ends
  // the modal loop. Hiding here does not destroy the window.
  w->dismissed = true;
  w->result = result;
  w->visible = false;
  w->queue->cv.notify_all();
  return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      // Any command ends the dialog with its id as the result. For example, Close becomes
      // DID_CANCEL.
      WinDismissDlg(dialog, SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      // Posting a WM_COMMAND lets a custom dialog procedure see Close as a command and decide what
      // to do.
      WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    case WM_CHAR: {
      // Only virtual keys are handled. Character keys return FALSE so they stay unhandled.
      if (!(SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) return FALSE;
      USHORT vk = SHORT2FROMMP(mp2);
      if (vk == VK_ENTER || vk == VK_NEWLINE) {
        HWND button = DefaultPushButton(dialog);
        // With no default push button, Enter sends DID_OK marked as coming from CMDSRC_OTHER.
        ULONG cmd = button ? WinQueryWindowUShortId(button) : DID_OK;
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(cmd)),
                   MPFROM2SHORT(button ? CMDSRC_PUSHBUTTON : CMDSRC_OTHER, FALSE));
        return TRUE;
      }
      if (vk == VK_ESC) {
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return TRUE;
      }
      return FALSE;
    }
    case WM_INITDLG:
      return FALSE;
    default:
      return WinDefWindowProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace pm
