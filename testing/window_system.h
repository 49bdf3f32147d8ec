// Helpers for the window-system layer's tests: a thread with a message queue that plays the user,
// waiting for a window to be up with its thread idle, and a record of the focus changes.
#ifndef QUARIX_TESTING_WINDOW_SYSTEM_H_
#define QUARIX_TESTING_WINDOW_SYSTEM_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "testing/machine.h"

namespace pm::testing {

// Makes the process use a fresh throw-away machine with this screen size (system values read it),
// for a whole test suite: the machine of the previous call is removed, the last one at the end of
// the test program.
inline void UseTestMachine(const std::string& screen = "1024x768") {
  static std::unique_ptr<quarix::testing::ScopedMachine> machine;
  machine.reset();
  machine = std::make_unique<quarix::testing::ScopedMachine>(
      quarix::testing::MachineOptions{.ini = "screen = " + screen + "\n"});
}

// The top visible window once it satisfies `ready` and its thread waits for input; 0 after five
// seconds. Looks again after every change the layer reports.
inline HWND WaitForTop(const std::function<bool(const WindowInfo&)>& ready) {
  WindowWatch watch;
  HWND found = NULLHANDLE;
  watch.WaitUntil(
      [&] {
        std::vector<HWND> top = VisibleTopLevelWindows();
        WindowInfo info;
        found = !top.empty() && QueryWindowInfo(top.front(), &info) &&
                        IsWindowThreadIdle(top.front()) && ready(info)
                    ? top.front()
                    : NULLHANDLE;
        return found != NULLHANDLE;
      },
      std::chrono::steady_clock::now() + std::chrono::seconds(5));
  return found;
}

inline HWND WaitForDialog(ULONG id) {
  return WaitForTop(
      [id](const WindowInfo& w) { return w.isDialog && !w.isMessageBox && w.id == id; });
}

inline HWND WaitForMessageBox() {
  return WaitForTop([](const WindowInfo& w) { return w.isMessageBox; });
}

// Runs `body` on a thread with its own anchor block and queue, as a user would act.
class UserThread {
 public:
  explicit UserThread(std::function<void()> body)
      : thread_([body = std::move(body)] {
          HAB hab = WinInitialize(0);
          HMQ hmq = WinCreateMsgQueue(hab, 0);
          body();
          WinDestroyMsgQueue(hmq);
          WinTerminate(hab);
        }) {}
  ~UserThread() { thread_.join(); }

 private:
  std::thread thread_;
};

// The calling thread's anchor block and queue for the length of a test.
class ThreadQueue {
 public:
  ThreadQueue() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {}
  ~ThreadQueue() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  HAB hab() const { return hab_; }
  HMQ hmq() const { return hmq_; }

 private:
  HAB hab_;
  HMQ hmq_;
};

inline void PressKey(HWND hwnd, USHORT vk) {
  WinSendMsg(hwnd, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk));
}

// Records the ids of the windows the layer reports as getting the keyboard focus, in order, from
// its construction to its end. Any thread.
class FocusLog : public Observer {
 public:
  FocusLog() { AddObserver(this); }
  ~FocusLog() override { RemoveObserver(this); }
  void OnEvent(const Event& e) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (e.kind == EventKind::kFocusChanged) ids_.push_back(e.id);
  }
  std::vector<ULONG> ids() {
    std::lock_guard<std::mutex> lock(mu_);
    return ids_;
  }

 private:
  std::mutex mu_;
  std::vector<ULONG> ids_;
};

}  // namespace pm::testing

#endif  // QUARIX_TESTING_WINDOW_SYSTEM_H_
