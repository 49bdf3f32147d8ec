// Waiting for a condition on the windows (pm/display.h).
#include "pm/display.h"

namespace pm {

// Stays on the observer list for its whole lifetime, so every Event raises the change counter.
WindowWatch::WindowWatch() { AddObserver(this); }

WindowWatch::~WindowWatch() { RemoveObserver(this); }

void WindowWatch::OnEvent(const Event&) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++changes_;
  }
  cv_.notify_all();
}

uint64_t WindowWatch::changes() {
  std::lock_guard<std::mutex> lock(mu_);
  return changes_;
}

// Returns true once changes_ differs from seen, and false on timeout or cancellation. Without a
// deadline it waits with no limit.
bool WindowWatch::WaitForChange(uint64_t seen, std::optional<Clock::time_point> deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  auto changed = [&] { return changes_ != seen || cancelled_; };
  if (deadline) {
    if (!cv_.wait_until(lock, *deadline, changed)) return false;
  } else {
    cv_.wait(lock, changed);
  }
  return !cancelled_;
}

bool WindowWatch::WaitUntil(const std::function<bool()>& ready, Clock::time_point deadline) {
  for (;;) {
    // The counter is read before ready() is checked, so a change that lands between the check and
    // the wait ends the wait instead of being missed. On timeout ready() gets one last check.
    uint64_t seen = changes();
    if (cancelled()) return false;
    if (ready()) return true;
    if (!WaitForChange(seen, deadline)) return !cancelled() && ready();
  }
}

// Wakes every waiter; from then on WaitForChange and WaitUntil return false.
void WindowWatch::Cancel() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    cancelled_ = true;
  }
  cv_.notify_all();
}

bool WindowWatch::cancelled() {
  std::lock_guard<std::mutex> lock(mu_);
  return cancelled_;
}

}  // namespace pm
