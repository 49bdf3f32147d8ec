// The window-system layer: anchor blocks, message queues, windows, dialogs and message boxes,
// modelled on Presentation Manager so that the installer's wizard code reads like a PM program.
// Control messages, styles and structures are in pm/controls.h; the dialog-template and resource
// format in pm/resources.h; what displays use to watch and drive the windows in pm/display.h.
//
// Threads. A thread that wants to own windows or wait in a send first calls WinInitialize and
// WinCreateMsgQueue. Every window belongs to the thread that created it; its procedure only ever
// runs on that thread. WinSendMsg to a window of another thread waits until that thread has handled
// the message, and while it waits the sender still handles messages sent to its own windows, so two
// threads that send to each other do not deadlock. WinPostMsg only queues. Modal dialogs and
// message boxes run a nested message loop on the calling thread. Every function may be called from
// any thread.
//
// Failure: functions return 0 / false / NULLHANDLE and record an error for the calling thread that
// WinGetLastError returns.
#ifndef QUARIX_PM_PM_H_
#define QUARIX_PM_PM_H_

#include <cstdint>

#include "pm/types.h"

namespace pm {

using LONG = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int32_t;
using ERRORID = ULONG;
using HMODULE = uint32_t;   // 0: the executable itself
using HPOINTER = uint32_t;  // pointer (icon) handle; 0 is none
using HBITMAP = uint32_t;
using PCSZ = const char*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Window and dialog procedure.
using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Message parameters ------------------------------------------------------------------------
inline constexpr MPARAM MPFROMLONG(LONG l) { return static_cast<MPARAM>(static_cast<uint32_t>(l)); }
inline constexpr MPARAM MPFROMSHORT(USHORT s) { return static_cast<MPARAM>(s); }
inline constexpr MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
  return static_cast<MPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
inline constexpr MPARAM MPFROMHWND(HWND h) { return static_cast<MPARAM>(h); }
inline constexpr USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFF); }
inline constexpr USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFF); }
inline constexpr LONG LONGFROMMP(MPARAM mp) { return static_cast<LONG>(static_cast<uint32_t>(mp)); }
inline constexpr HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
inline constexpr MRESULT MRFROMLONG(LONG l) {
  return static_cast<MRESULT>(static_cast<uint32_t>(l));
}
inline constexpr MRESULT MRFROMSHORT(USHORT s) { return static_cast<MRESULT>(s); }
inline constexpr MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) { return MPFROM2SHORT(lo, hi); }
inline MRESULT MRFROMP(const void* p) { return reinterpret_cast<MRESULT>(p); }
inline constexpr LONG LONGFROMMR(MRESULT mr) {
  return static_cast<LONG>(static_cast<uint32_t>(mr));
}
inline constexpr USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(mr & 0xFFFF); }
inline constexpr USHORT SHORT2FROMMR(MRESULT mr) {
  return static_cast<USHORT>((mr >> 16) & 0xFFFF);
}
inline void* PVOIDFROMMR(MRESULT mr) { return reinterpret_cast<void*>(mr); }

// ---- Messages ----------------------------------------------------------------------------------
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;             // mp2: new cx (low), cy (high)
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000B;  // mp1: WNDPARAMS*
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;  // mp1: window, mp2: TRUE when it gains focus
inline constexpr ULONG WM_COMMAND = 0x0020;   // mp1: command id, mp2: source (CMDSRC_*)
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;  // mp1: id (low), code (high); mp2: data
inline constexpr ULONG WM_INITDLG = 0x003B;  // mp1: focus window, mp2: creation data
inline constexpr ULONG WM_SETICON = 0x0043;  // mp1: HPOINTER
inline constexpr ULONG WM_QUERYICON = 0x0044;
inline constexpr ULONG WM_CHAR = 0x007A;  // mp1: KC_* flags, mp2: char (low), VK_* (high)
inline constexpr ULONG WM_USER = 0x1000;

// WM_COMMAND sources (low word of mp2).
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;

// WM_CHAR.
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT VK_ENTER = 0x1E;
inline constexpr USHORT VK_NEWLINE = 0x08;
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_TAB = 0x06;

// Dialog results.
inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

// ---- Window styles -----------------------------------------------------------------------------
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

// Frame styles and creation flags.
inline constexpr ULONG FS_BORDER = 0x00000100;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;
inline constexpr ULONG FS_SIZEBORDER = 0x00000020;
inline constexpr ULONG FS_NOBYTEALIGN = 0x00000004;
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
inline constexpr ULONG FCF_DLGBORDER = 0x00000200;
inline constexpr ULONG FCF_BORDER = 0x00000100;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_ICON = 0x00004000;

// Ids of a frame's own controls.
inline constexpr ULONG FID_SYSMENU = 0x8002;
inline constexpr ULONG FID_TITLEBAR = 0x8003;
inline constexpr ULONG FID_MINMAX = 0x8004;
inline constexpr ULONG FID_CLIENT = 0x8008;

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// ---- Window classes ----------------------------------------------------------------------------
inline constexpr PCSZ WC_FRAME = "#Frame";
inline constexpr PCSZ WC_TITLEBAR = "#TitleBar";
inline constexpr PCSZ WC_BUTTON = "#Button";
inline constexpr PCSZ WC_STATIC = "#Static";
inline constexpr PCSZ WC_ENTRYFIELD = "#EntryField";
inline constexpr PCSZ WC_MLE = "#MLE";
inline constexpr PCSZ WC_SLIDER = "#Slider";
inline constexpr PCSZ WC_COMBOBOX = "#ComboBox";
inline constexpr PCSZ WC_CONTAINER = "#Container";

// ---- Geometry ----------------------------------------------------------------------------------
struct POINTL {
  LONG x = 0;
  LONG y = 0;
};
struct RECTL {
  LONG xLeft = 0;
  LONG yBottom = 0;
  LONG xRight = 0;
  LONG yTop = 0;
};
struct SIZEL {
  LONG cx = 0;
  LONG cy = 0;
};

// WinSetWindowPos flags.
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Position of a window relative to its parent, in pixels with the origin bottom left.
struct SWP {
  ULONG fl = 0;  // SWP_MAXIMIZE / SWP_MINIMIZE when the window is in that state
  LONG cy = 0;
  LONG cx = 0;
  LONG y = 0;
  LONG x = 0;
  HWND hwndInsertBehind = 0;
  HWND hwnd = 0;
};

// WM_SETWINDOWPARAMS: WinSetWindowText sends it with WPM_TEXT.
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;
struct WNDPARAMS {
  ULONG fsStatus = 0;
  ULONG cchText = 0;
  PCSZ pszText = nullptr;
};

// WinQueryWindow.
inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// Window words.
inline constexpr LONG QWL_USER = 0;

// ---- System values -----------------------------------------------------------------------------
inline constexpr LONG SV_CXBORDER = 4;
inline constexpr LONG SV_CYBORDER = 5;
inline constexpr LONG SV_CXDLGFRAME = 9;
inline constexpr LONG SV_CYDLGFRAME = 10;
inline constexpr LONG SV_CYTITLEBAR = 12;
inline constexpr LONG SV_CXSIZEBORDER = 14;
inline constexpr LONG SV_CYSIZEBORDER = 15;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
inline constexpr LONG SV_CXPOINTER = 22;
inline constexpr LONG SV_CYPOINTER = 23;

// ---- Message boxes -----------------------------------------------------------------------------
inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_RETRYCANCEL = 0x0002;
inline constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_YESNOCANCEL = 0x0005;
inline constexpr ULONG MB_CANCEL = 0x0006;
inline constexpr ULONG MB_ENTER = 0x0007;
inline constexpr ULONG MB_NOICON = 0x0000;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_WARNING = 0x0020;
inline constexpr ULONG MB_INFORMATION = 0x0030;
inline constexpr ULONG MB_ERROR = 0x0040;
inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_DEFBUTTON3 = 0x0200;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;

inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_ABORT = 3;
inline constexpr ULONG MBID_RETRY = 4;
inline constexpr ULONG MBID_IGNORE = 5;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_ENTER = 9;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// Title of a message box shown without caption.
inline constexpr PCSZ kDefaultMessageBoxTitle = "Error";

// ---- Error codes (WinGetLastError) -------------------------------------------------------------
inline constexpr ERRORID PMERR_OK = 0;
inline constexpr ERRORID PMERR_INVALID_HWND = 0x1001;
inline constexpr ERRORID PMERR_INVALID_HMQ = 0x1002;
inline constexpr ERRORID PMERR_PARAMETER_OUT_OF_RANGE = 0x1003;
inline constexpr ERRORID PMERR_NOT_IN_A_PM_SESSION = 0x1008;
inline constexpr ERRORID PMERR_INVALID_PARAMETER = 0x1208;
inline constexpr ERRORID PMERR_NO_MSG_QUEUE = 0x1051;
inline constexpr ERRORID PMERR_MSG_QUEUE_ALREADY_EXISTS = 0x1052;
inline constexpr ERRORID PMERR_RESOURCE_NOT_FOUND = 0x100A;
inline constexpr ERRORID PMERR_INVALID_WINDOW_CLASS = 0x1036;
inline constexpr ERRORID PMERR_WINDOW_NOT_LOCKED = 0x1037;

// ---- Anchor blocks and message queues ----------------------------------------------------------

struct QMSG {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = 0;
  MPARAM mp2 = 0;
  ULONG time = 0;
};

// Starts the calling thread's use of the layer; returns its anchor block (never 0). Calling it
// again on the same thread returns the same anchor block.
HAB WinInitialize(ULONG options);
// Ends the thread's use of the layer. Its queue must have been destroyed first.
BOOL WinTerminate(HAB hab);
// Creates the calling thread's message queue; 0 when the thread has none yet to begin with no
// anchor block, or already has a queue (PMERR_MSG_QUEUE_ALREADY_EXISTS).
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
// Destroys the queue: every window of the thread is destroyed, and threads waiting in a send to one
// of them get 0 back.
BOOL WinDestroyMsgQueue(HMQ hmq);
// Last error recorded for the calling thread; reading it clears it.
ERRORID WinGetLastError(HAB hab);

// Waits for the next posted message of the thread (handling sent messages meanwhile). Returns FALSE
// for WM_QUIT. Filters are accepted and ignored (all messages are returned).
BOOL WinGetMsg(HAB hab, QMSG* qmsg, HWND filter, ULONG first, ULONG last);
// Without waiting: TRUE and the message when one is queued (removed with remove = TRUE).
BOOL WinPeekMsg(HAB hab, QMSG* qmsg, HWND filter, ULONG first, ULONG last, ULONG remove);
inline constexpr ULONG PM_REMOVE = 1;
inline constexpr ULONG PM_NOREMOVE = 0;
// What waits in the calling thread's queue: QS_POSTMSG when a posted message is queued, QS_SENDMSG
// when another thread waits in a send to one of its windows; 0 without a queue. The argument (the
// desktop) is ignored.
ULONG WinQueryQueueStatus(HWND desktop);
inline constexpr ULONG QS_POSTMSG = 0x0020;
inline constexpr ULONG QS_SENDMSG = 0x0100;
// Calls the procedure of the message's window.
MRESULT WinDispatchMsg(HAB hab, const QMSG* qmsg);
// Calls the window's procedure, on the window's thread; waits for the result.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Queues the message for the window's thread. hwnd NULLHANDLE queues for the calling thread.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Queues a message without a window for the thread of queue hmq.
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Windows -----------------------------------------------------------------------------------

BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowDataBytes);
// Creates a window of a registered or built-in class, owned by the calling thread. parent
// HWND_DESKTOP makes a top-level window, HWND_OBJECT an object window that is never shown. Sends
// WM_CREATE (mp1 the control data, mp2 0) before returning; a WM_CREATE result of TRUE refuses the
// creation. presParams: PRESPARAMS* (pm/controls.h) or null.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, void* controlData,
                     void* presParams);
// A frame window with the frame controls that *frameFlags asks for and, when clientClass is not
// null, a client window (id FID_CLIENT) of that class, returned in *client.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* frameFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE module, ULONG resourceId,
                        HWND* client);
// Destroys the window and its children (WM_DESTROY to each, children first).
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinWindowFromID(HWND parent, ULONG id);  // a direct child with that id
ULONG WinQueryWindowUShortId(HWND hwnd);      // the window's id (0 when none)
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinSetParent(HWND hwnd, HWND newParent, BOOL redraw);
HWND WinSetOwner(HWND hwnd, HWND newOwner);

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
// SWP_MOVE / SWP_SIZE / SWP_ZORDER (HWND_TOP, HWND_BOTTOM or a sibling) / SWP_SHOW / SWP_HIDE /
// SWP_ACTIVATE / SWP_MAXIMIZE / SWP_RESTORE. A size change sends WM_SIZE.
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);  // (0, 0, cx, cy)
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinIsWindowVisible(HWND hwnd);  // the window and all its parents are visible

BOOL WinSetWindowText(HWND hwnd, PCSZ text);
// Copies at most size - 1 characters and a terminator; returns the length copied.
LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer);
LONG WinQueryWindowTextLength(HWND hwnd);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinEnableControl(HWND dialog, ULONG id, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND desktop, HWND hwnd);  // sends WM_SETFOCUS to the window
HWND WinQueryFocus(HWND desktop);

ULONG WinQueryWindowULong(HWND hwnd, LONG index);  // QWL_USER or a byte offset of the window data
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
void* WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p);

// Screen size (the machine's `screen` setting), title bar height, border widths in pixels.
LONG WinQuerySysValue(HWND desktop, LONG index);

// ---- Dialogs -----------------------------------------------------------------------------------

// Creates dialog `id` from the resources (module 0: the executable's own), sends WM_INITDLG and
// runs it modally until WinDismissDlg; destroys it and returns the dismissal code. DID_ERROR when
// the template is not found or the thread has no message queue.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                void* createParams);
// The two halves of WinDlgBox.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                void* createParams);
ULONG WinProcessDlg(HWND dialog);
// Ends the modal loop of the dialog with this result (from any thread); hides the dialog.
BOOL WinDismissDlg(HWND dialog, ULONG result);
// Default dialog processing: WM_COMMAND dismisses with the command id; WM_CLOSE posts the cancel
// command (DID_CANCEL); Enter posts the default push button's command (DID_OK when there is none)
// and Esc posts DID_CANCEL.
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Runs a message box modally on the calling thread; returns the MBID_* of the pressed button,
// MBID_ERROR when the thread has no message queue. A null caption shows kDefaultMessageBoxTitle.
ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style);

// Pointers (icons) from the resources: 0 when there is no such resource.
HPOINTER WinLoadPointer(HWND desktop, HMODULE module, ULONG id);
BOOL WinDestroyPointer(HPOINTER pointer);

}  // namespace pm

#endif  // QUARIX_PM_PM_H_
