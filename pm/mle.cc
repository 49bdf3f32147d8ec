// Multi-line edit controls: text imported piecewise through a caller's buffer.
#include <cstring>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// Per-window state of the control; buffer holds the caller's pointer rather than a copy of the
// bytes, so each import reads whatever the buffer contains at that moment.
struct MleState : ControlState {
  const char* buffer = nullptr;  // the caller's import buffer
  ULONG bufferSize = 0;
  bool readOnly = false;
  bool wrap = false;
};

// Copies only the read-only and wrap flags into a fresh view; called at creation and after each
// flag change so the published view keeps up with the state.
void Publish(HWND hwnd, const MleState& state) {
  ControlView view;
  view.readOnly = state.readOnly;
  view.wordWrap = state.wrap;
  PublishView(hwnd, std::move(view));
}

}  // namespace

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto state = std::make_unique<MleState>();
    WindowInfo info;
    QueryWindowInfo(hwnd, &info);
    state->readOnly = (info.style & MLS_READONLY) != 0;
    state->wrap = (info.style & MLS_WORDWRAP) != 0;
    Publish(hwnd, *state);
    SetControl(hwnd, std::move(state));
    return 0;
  }
  MleState* state = Control<MleState>(hwnd);
  // Any message that arrives before WM_CREATE has attached the state goes to default processing.
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case MLM_SETIMPORTEXPORT:
      state->buffer = static_cast<const char*>(PVOIDFROMMP(mp1));
      state->bufferSize = static_cast<ULONG>(mp2);
      // The size is stored even for a null pointer, but the result is TRUE only when a buffer was
      // given.
      return state->buffer != nullptr;
    case MLM_IMPORT: {
      auto* ipt = static_cast<IPT*>(PVOIDFROMMP(mp1));
      ULONG count = static_cast<ULONG>(mp2);
      // Imports nothing and returns 0 when count exceeds the stored buffer size.
      if (ipt == nullptr || state->buffer == nullptr || count > state->bufferSize) return 0;
      {
        std::lock_guard<std::mutex> lock(L().mu);
        Window* w = FindLocked(hwnd);
        // A negative or past-the-end insertion point appends. For example, with text "abc" and
        // *ipt 7, at is 3, and importing 2 characters leaves *ipt at 5.
        size_t at = (*ipt < 0 || static_cast<size_t>(*ipt) > w->text.size())
                        ? w->text.size()
                        : static_cast<size_t>(*ipt);
        w->text.insert(at, state->buffer, count);
        *ipt = static_cast<IPT>(at + count);
      }
      // Repaints only after the layer lock is released.
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return count;
    }
    case MLM_QUERYTEXTLENGTH:
      return static_cast<MRESULT>(WinQueryWindowTextLength(hwnd));
    case MLM_SETREADONLY: {
      bool old = state->readOnly;
      state->readOnly = SHORT1FROMMP(mp1) != 0;
      Publish(hwnd, *state);
      // Returns the previous setting.
      return old;
    }
    case MLM_QUERYREADONLY:
      return state->readOnly;
    case MLM_SETWRAP: {
      bool old = state->wrap;
      state->wrap = SHORT1FROMMP(mp1) != 0;
      Publish(hwnd, *state);
      return old;
    }
    case MLM_QUERYWRAP:
      return state->wrap;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::internal
