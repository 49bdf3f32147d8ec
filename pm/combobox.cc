// Drop-down list combo boxes: a list of texts, one selected, shown in the entry part.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// items stay in list order; selected is an index into items or LIT_NONE (-1).
struct ComboState : ControlState {
  std::vector<std::string> items;
  LONG selected = LIT_NONE;
};

// The whole item list is copied into each published view.
void Publish(HWND hwnd, const ComboState& state) {
  ControlView view;
  view.items = state.items;
  view.selected = state.selected;
  PublishView(hwnd, std::move(view));
}

}  // namespace

MRESULT ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    SetControl(hwnd, std::make_unique<ComboState>());
    return 0;
  }
  ComboState* state = Control<ComboState>(hwnd);
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  auto& items = state->items;
  // count is taken before the switch, so inside a case it is the size before that message's insert
  // or delete.
  LONG count = static_cast<LONG>(items.size());
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return static_cast<MRESULT>(count);
    case LM_INSERTITEM: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      std::string s = text ? text : "";
      // Read as signed so that LIT_END (-1) and LIT_SORTASCENDING (-2) come through as negatives.
      SHORT where = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // LIT_END, any other negative and any index at or past the end all append.
      LONG at = count;
      if (where == LIT_SORTASCENDING) {
        // upper_bound puts the text after equal ones, comparing bytes. Example: items {"a", "c"},
        // inserting "b" gives at 1. The result is sorted only if the list already was.
        at = static_cast<LONG>(std::upper_bound(items.begin(), items.end(), s) - items.begin());
      } else if (where >= 0 && where < count) {
        at = where;
      }
      items.insert(items.begin() + at, s);
      // LIT_NONE (-1) is never >= at, so no selection stays none. Example: selected 1, insert at
      // 1, selected becomes 2 and still names the same text.
      if (state->selected >= at) ++state->selected;
      Publish(hwnd, *state);
      return static_cast<MRESULT>(at);
    }
    case LM_DELETEITEM: {
      LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // An index out of range changes nothing and returns the current count.
      if (at < 0 || at >= count) return static_cast<MRESULT>(count);
      items.erase(items.begin() + at);
      // Deleting the selected item clears the selection; deleting one before it shifts the index
      // down. The result is the new count.
      if (state->selected == at)
        state->selected = LIT_NONE;
      else if (state->selected > at)
        --state->selected;
      Publish(hwnd, *state);
      return static_cast<MRESULT>(count - 1);
    }
    case LM_DELETEALL:
      items.clear();
      state->selected = LIT_NONE;
      Publish(hwnd, *state);
      return TRUE;
    case LM_SELECTITEM: {
      LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      bool select = SHORT1FROMMP(mp2) != 0;
      if (!select) {
        // Deselecting any index other than the selected one leaves the selection as it is; either
        // way no owner notification is sent.
        if (at == LIT_NONE || at == state->selected) state->selected = LIT_NONE;
        Publish(hwnd, *state);
        return TRUE;
      }
      if (at < 0 || at >= count) return FALSE;
      // Reselecting the current item returns TRUE without storing the text or notifying the owner.
      if (at == state->selected) return TRUE;
      state->selected = at;
      Publish(hwnd, *state);
      // The entry part shows the selected item; a new text is reported like typing.
      StoreWindowText(hwnd, items[static_cast<size_t>(at)]);
      NotifyOwner(hwnd, CBN_LBSELECT);
      NotifyOwner(hwnd, CBN_EFCHANGE);
      return TRUE;
    }
    case LM_QUERYSELECTION:
      return MRFROMLONG(state->selected);
    case LM_QUERYITEMTEXTLENGTH: {
      LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // LIT_NONE doubles as the error result for a bad index.
      if (at < 0 || at >= count) return MRFROMLONG(LIT_NONE);
      return items[static_cast<size_t>(at)].size();
    }
    case LM_QUERYITEMTEXT: {
      LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // size counts the terminator: at most size-1 bytes are copied. Example: "hello" with size 4
      // gives "hel" and returns 3, the length without the terminator.
      LONG size = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (at < 0 || at >= count || buf == nullptr || size <= 0) return 0;
      const std::string& s = items[static_cast<size_t>(at)];
      size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
      std::memcpy(buf, s.data(), n);
      buf[n] = '\0';
      return n;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::internal
