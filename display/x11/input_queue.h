// The x11 display's input to the layer: the actions of the user (focus, clicks, keys, texts, window
// moves), carried out in order on a worker thread so that the display thread never waits for a
// window's thread.
//
// A window's thread may take long over an action (it is busy, or the action led it into a nested
// modal loop, say a message box opened from a notification, which waits for input that is queued
// behind the action). When the running action has taken longer than the stall time, the remaining
// actions go on on a new worker; the old one ends after its action. Order is kept except around
// such a stall.
#ifndef QUARIX_DISPLAY_X11_INPUT_QUEUE_H_
#define QUARIX_DISPLAY_X11_INPUT_QUEUE_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace quarix_display::x11 {

class InputQueue {
 public:
  using Action = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // onDone runs on the worker after each action (the display uses it to draw the outcome); it must
  // not block.
  InputQueue(std::chrono::milliseconds stall, std::function<void()> onDone);
  // Workers are detached and the queue lives as long as the process: a worker may still wait in a
  // send when the program ends.
  ~InputQueue() = delete;

  // Queues an action; returns its sequence number (from 1). Any thread.
  uint64_t Post(Action action);
  // The action is neither queued nor running.
  bool Done(uint64_t seq);
  // Hands the queue to a new worker when the running action stalls. Post calls it; the display also
  // calls it from a timer, for actions queued before the stall.
  void CheckStall();

 private:
  void StartWorkerLocked();
  void Work(uint64_t generation);

  const std::chrono::milliseconds stall_;
  const std::function<void()> onDone_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::pair<uint64_t, Action>> queue_;
  std::set<uint64_t> pending_;  // queued or running
  uint64_t nextSeq_ = 1;
  uint64_t generation_ = 0;  // the current worker's; older workers end
  bool busy_ = false;        // the current worker runs an action
  Clock::time_point busySince_;
};

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_INPUT_QUEUE_H_
