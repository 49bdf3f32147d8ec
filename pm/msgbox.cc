// Message boxes: a small dialog built in code with the text and the buttons of its style.
#include <algorithm>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm {
namespace internal {
namespace {

inline constexpr ULONG kTextId = 0x7FFE;
inline constexpr ULONG kIconMask = 0x00F0;  // MB_ICONQUESTION ... MB_ERROR

struct ButtonSpec {
  ULONG id;
  PCSZ label;
};

std::vector<ButtonSpec> ButtonsOf(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL:
      return {{MBID_OK, "~OK"}, {MBID_CANCEL, "~Cancel"}};
    case MB_RETRYCANCEL:
      return {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "~Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
    case MB_YESNO:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
    case MB_YESNOCANCEL:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "~Cancel"}};
    case MB_CANCEL:
      return {{MBID_CANCEL, "~Cancel"}};
    case MB_ENTER:
      return {{MBID_ENTER, "~Enter"}};
    default:
      return {{MBID_OK, "~OK"}};
  }
}

// The lines a text takes when it is wrapped between words at perLine characters; a word longer than
// a line is broken.
LONG CountWrappedLines(const std::string& text, LONG perLine) {
  LONG lines = 1, col = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      ++lines;
      col = 0;
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      if (col > 0) ++col;
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \n", i);
    if (end == std::string::npos) end = text.size();
    LONG word = static_cast<LONG>(end - i);
    if (col > 0 && col + word > perLine) {
      ++lines;
      col = 0;
    }
    while (word > perLine) {
      ++lines;
      word -= perLine;
    }
    col += word;
    i = end;
  }
  return lines;
}

}  // namespace

// Buttons end the box with their MBID; Esc and Close choose Cancel when there is one, OK when it is
// the only button, and nothing otherwise.
MRESULT MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    ULONG cmd = SHORT1FROMMP(mp1);
    bool fromButton = SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON;
    if (fromButton && WinWindowFromID(hwnd, cmd)) {
      WinDismissDlg(hwnd, cmd);
    } else if (cmd == DID_CANCEL) {
      if (WinWindowFromID(hwnd, MBID_CANCEL)) {
        WinDismissDlg(hwnd, MBID_CANCEL);
      } else if (WinWindowFromID(hwnd, MBID_OK) && !WinWindowFromID(hwnd, MBID_YES)) {
        WinDismissDlg(hwnd, MBID_OK);
      }
    } else if (WinWindowFromID(hwnd, cmd)) {
      WinDismissDlg(hwnd, cmd);
    }
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace internal

using namespace internal;

ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style) {
  {
    std::lock_guard<std::mutex> lock(L().mu);
    if (!CurrentQueueLocked()) {
      SetError(PMERR_NO_MSG_QUEUE);
      return MBID_ERROR;
    }
  }
  // A message box is always a top-level window, whatever its parent.
  (void)parent;
  std::string body = text ? text : "";
  std::string title = caption ? caption : kDefaultMessageBoxTitle;
  std::vector<ButtonSpec> buttons = ButtonsOf(style);

  // Size: a fixed width, as many lines as the text needs at the dialog font's average width, and
  // room for the icon on the left when the style asks for one.
  LONG charW = DialogUnitsToPixelsX(4), charH = DialogUnitsToPixelsY(8);
  LONG width = std::max<LONG>(320, static_cast<LONG>(buttons.size()) * 90 + 20);
  bool icon = (style & kIconMask) != 0;
  LONG iconRoom = icon ? WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER) + 10 : 0;
  LONG textW = width - 40 - iconRoom;
  LONG lines = CountWrappedLines(body, std::max<LONG>(1, textW / std::max<LONG>(1, charW)));
  LONG titleH = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  LONG textH =
      std::max<LONG>(lines * charH, icon ? WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER) : 0);
  LONG buttonH = charH + 10;
  LONG height = titleH + textH + buttonH + 30;
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  HWND box =
      WinCreateWindow(HWND_DESKTOP, WC_FRAME, title.c_str(), 0, (sx - width) / 2, (sy - height) / 2,
                      width, height, owner, HWND_TOP, id, nullptr, nullptr);
  if (box == NULLHANDLE) return MBID_ERROR;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    Window* w = FindLocked(box);
    w->kind = WindowKind::kMessageBox;
    w->proc = MessageBoxProc;
    w->messageBoxStyle = style;
  }
  CreateFrameControls(box, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
  WinCreateWindow(box, WC_STATIC, body.c_str(),
                  WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 20 + iconRoom,
                  buttonH + 20, textW, textH, box, HWND_BOTTOM, kTextId, nullptr, nullptr);
  ULONG defaultIndex = (style >> 8) & 0x3;
  for (size_t i = 0; i < buttons.size(); ++i) {
    ULONG bstyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == defaultIndex ? BS_DEFAULT : 0);
    WinCreateWindow(box, WC_BUTTON, buttons[i].label, bstyle, 10 + static_cast<LONG>(i) * 90, 10,
                    80, buttonH, box, HWND_BOTTOM, buttons[i].id, nullptr, nullptr);
  }
  Notify(MakeEvent(EventKind::kMessageBox, box, id, body, title));
  ULONG result = RunModalLoop(box);
  WinDestroyWindow(box);
  Notify(Event{EventKind::kMessageBoxEnded, box, id, {}, {}, static_cast<LONG>(result)});
  return result;
}

}  // namespace pm
