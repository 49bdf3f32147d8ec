// Entry fields: one line of text with a length limit; they report gaining the focus.
#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// Per-window state, touched only by the window's thread. limit is the maximum text length in
// characters. readOnly comes from ES_READONLY at creation or from EM_SETREADONLY. changed is set
// by each text replacement and cleared by EM_QUERYCHANGED.
struct EntryState : ControlState {
  LONG limit = kDefaultEntryFieldLimit;
  bool readOnly = false;
  bool changed = false;
};

// Only the read-only flag and the limit go into the display's view; the text is not part of it.
void Publish(HWND hwnd, const EntryState& state) {
  ControlView view;
  view.readOnly = state.readOnly;
  view.textLimit = state.limit;
  PublishView(hwnd, std::move(view));
}

}  // namespace

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto state = std::make_unique<EntryState>();
    // The creation data is optional, and a limit of 0 or less keeps the default.
    if (const auto* data = static_cast<const ENTRYFDATA*>(PVOIDFROMMP(mp1))) {
      if (data->cchEditLimit > 0) state->limit = data->cchEditLimit;
    }
    WindowInfo info;
    QueryWindowInfo(hwnd, &info);
    state->readOnly = (info.style & ES_READONLY) != 0;
    // A creation text longer than the limit is cut in the window table, which needs the lock. For
    // example, cchEditLimit 5 and text "abcdefgh" keeps "abcde". No EN_CHANGE is sent and changed
    // stays false.
    if (static_cast<LONG>(info.text.size()) > state->limit) {
      std::lock_guard<std::mutex> lock(L().mu);
      FindLocked(hwnd)->text.resize(static_cast<size_t>(state->limit));
    }
    Publish(hwnd, *state);
    SetControl(hwnd, std::move(state));
    return 0;
  }
  EntryState* state = Control<EntryState>(hwnd);
  // Until SetControl has run, Control returns null, so such messages get only the default
  // processing.
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_SETWINDOWPARAMS: {
      const auto* wp = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
      if (wp == nullptr || !(wp->fsStatus & WPM_TEXT)) return FALSE;
      std::string text = wp->pszText ? wp->pszText : "";
      // The field keeps at most its limit; the rest of a longer text is cut off.
      if (static_cast<LONG>(text.size()) > state->limit)
        text.resize(static_cast<size_t>(state->limit));
      StoreWindowText(hwnd, text);
      // Set even when the new text equals the old one.
      state->changed = true;
      NotifyOwner(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_SETTEXTLIMIT:
      // Only the low 16 bits of mp1 are used. The new limit applies to texts set afterwards; the
      // stored text is left as it is.
      state->limit = SHORT1FROMMP(mp1);
      Publish(hwnd, *state);
      return TRUE;
    case EM_QUERYTEXTLIMIT:
      return static_cast<MRESULT>(state->limit);
    case EM_SETREADONLY: {
      bool old = state->readOnly;
      state->readOnly = SHORT1FROMMP(mp1) != 0;
      Publish(hwnd, *state);
      // Returns the previous setting, not the new one.
      return old;
    }
    case EM_QUERYREADONLY:
      return state->readOnly;
    // Reading clears the flag, so two queries in a row with no change between them answer TRUE and
    // then FALSE.
    case EM_QUERYCHANGED: {
      bool old = state->changed;
      state->changed = false;
      return old;
    }
    case WM_SETFOCUS:
      // A nonzero low word of mp2 means the field is gaining the focus.
      NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::internal
