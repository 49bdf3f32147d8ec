// Helpers for the window-system layer's tests: a thread with a message queue
// that plays the user, and waiting for a window to be up with its thread idle.
#ifndef QUARIX_PM_TESTING_H_
#define QUARIX_PM_TESTING_H_

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/machine.h"
#include "pm/pm.h"
#include "pm/display.h"

namespace pm::testing {

// Makes the process use a fresh machine with this screen size (system values
// read it). The machine folders are removed when the test program ends.
inline std::string UseTestMachine(const std::string& screen = "1024x768") {
  static std::vector<std::string>* made = [] {
    auto* v = new std::vector<std::string>;
    std::atexit([] {
      for (const std::string& d : *made) std::filesystem::remove_all(d);
    });
    return v;
  }();
  char dir[] = "/tmp/quarix-pm-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  made->push_back(dir);
  std::string machine = std::string(dir) + "/machine";
  std::string error;
  EXPECT_TRUE(
      platform::InitMachine(machine, platform::MachineInitOptions{}, &error))
      << error;
  EXPECT_TRUE(platform::SetMachineKey(machine, "screen", screen, &error))
      << error;
  EXPECT_TRUE(platform::UseMachine(machine, &error)) << error;
  return machine;
}

// The top visible window once it satisfies `ready` and its thread waits for
// input; 0 after five seconds.
inline HWND WaitForTop(const std::function<bool(const WindowInfo&)>& ready) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<HWND> top = VisibleTopLevelWindows();
    WindowInfo info;
    if (!top.empty() && QueryWindowInfo(top.front(), &info) &&
        IsWindowThreadIdle(top.front()) && ready(info)) {
      return top.front();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return NULLHANDLE;
}

inline HWND WaitForDialog(ULONG id) {
  return WaitForTop([id](const WindowInfo& w) {
    return w.isDialog && !w.isMessageBox && w.id == id;
  });
}

inline HWND WaitForMessageBox() {
  return WaitForTop([](const WindowInfo& w) { return w.isMessageBox; });
}

// Runs `body` on a thread with its own anchor block and queue, as a user would
// act.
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

}  // namespace pm::testing

#endif  // QUARIX_PM_TESTING_H_
