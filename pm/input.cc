// The user's input (pm/input.h): queued as a posted message, carried out by the window's thread.
#include "pm/input.h"

#include "pm/internal.h"

namespace pm {
namespace internal {

// The input is copied under the lock, and it is carried out without the lock because these calls
// reach window procedures. It is carried out only when the window still exists and its queue
// belongs to the calling thread. The entry is erased afterwards in either case, which makes
// InputDone true.
void CarryOutInput(HWND hwnd, InputId id) {
  Input input;
  bool live = false;
  {
    std::lock_guard<std::mutex> lock(L().mu);
    auto it = L().inputs.find(id);
    if (it == L().inputs.end()) return;
    input = it->second.input;
    Window* w = FindLocked(hwnd);
    live = w != nullptr && w->queue && w->queue->thread == std::this_thread::get_id();
  }
  if (live) {
    switch (input.kind) {
      case Input::Kind::kFocus:
        WinSetFocus(HWND_DESKTOP, hwnd);
        break;
      case Input::Kind::kMessage:
        WinSendMsg(hwnd, input.msg, input.mp1, input.mp2);
        break;
      case Input::Kind::kText:
        WinSetWindowText(hwnd, input.text.c_str());
        break;
      case Input::Kind::kPlace:
        WinSetWindowPos(hwnd, HWND_TOP, input.x, input.y, input.cx, input.cy, input.flags);
        break;
    }
  }
  // The entry is erased only after the action returns, so InputDone stays false while, for
  // example, a modal loop opened by the action is running.
  std::lock_guard<std::mutex> lock(L().mu);
  L().inputs.erase(id);
}

void DropInputLocked(const Queue* queue) {
  // Every input queued for this queue is removed, so InputDone reports each of them as done.
  std::erase_if(L().inputs, [queue](const auto& entry) { return entry.second.queue == queue; });
}

}  // namespace internal

using namespace internal;

InputId PostInput(HWND hwnd, Input input) {
  std::lock_guard<std::mutex> lock(L().mu);
  Window* w = FindLiveLocked(hwnd);
  if (w == nullptr) return 0;
  Queue* q = w->queue.get();
  if (q->destroyed) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  // Ids start at 1, so 0 stays free to mean none. The id travels in mp1 of the posted message, and
  // notify_all wakes a loop that is waiting for it.
  InputId id = L().nextInput++;
  L().inputs[id] = PendingInput{q, std::move(input)};
  q->posted.push_back(QMSG{hwnd, WM_PMX_INPUT, static_cast<MPARAM>(id), 0, 0});
  q->cv.notify_all();
  return id;
}

bool InputDone(InputId id) {
  std::lock_guard<std::mutex> lock(L().mu);
  // An unknown id, including 0, counts as done.
  return L().inputs.count(id) == 0;
}

}  // namespace pm
