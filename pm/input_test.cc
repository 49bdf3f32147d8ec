// The user's input: queued for the window's thread, carried out there in order, never waiting for
// it; dropped with its window; and the events and waits that displays build on.
#include "pm/input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "testing/window_system.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using testing::ThreadQueue;

constexpr ULONG kRecord = WM_USER + 1;   // records mp1
constexpr ULONG kOpenBox = WM_USER + 2;  // opens a message box, records its result

std::mutex gMu;
std::vector<std::string> gLog;
std::thread::id gOwner;  // the thread the window belongs to
bool gWrongThread = false;

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(gMu);
  gLog.push_back(line);
  if (std::this_thread::get_id() != gOwner) gWrongThread = true;
}

MRESULT InputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kRecord:
      Log("record " + std::to_string(mp1));
      return 0;
    case kOpenBox:
      Log("box " + std::to_string(WinMessageBox(HWND_DESKTOP, hwnd, "Sure?", "Q", 0, MB_OKCANCEL)));
      return 0;
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) Log("focus");
      return 0;
    case WM_SETWINDOWPARAMS: {
      auto* params = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
      Log(std::string("text ") + params->pszText);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// A thread with a queue and one window of InputProc; `beforeLoop` runs between the window's
// creation and the message loop, which runs until WM_QUIT.
class WindowThread {
 public:
  explicit WindowThread(std::function<void(HWND)> beforeLoop = nullptr)
      : thread_([this, beforeLoop] {
          ThreadQueue queue;
          gOwner = std::this_thread::get_id();
          HWND hwnd = WinCreateWindow(HWND_OBJECT, "InputTest", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                      nullptr, nullptr);
          window_.set_value(hwnd);
          if (beforeLoop) beforeLoop(hwnd);
          QMSG qmsg;
          while (WinGetMsg(queue.hab(), &qmsg, 0, 0, 0)) WinDispatchMsg(queue.hab(), &qmsg);
        }) {}
  ~WindowThread() { Join(); }
  HWND hwnd() { return hwndFuture_.get(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::promise<HWND> window_;
  std::shared_future<HWND> hwndFuture_ = window_.get_future().share();
  std::thread thread_;
};

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::UseTestMachine(); }
  void SetUp() override {
    WinRegisterClass(0, "InputTest", InputProc, 0, 0);
    std::lock_guard<std::mutex> lock(gMu);
    gLog.clear();
    gWrongThread = false;
  }
  static std::vector<std::string> TheLog() {
    std::lock_guard<std::mutex> lock(gMu);
    return gLog;
  }
};

// Given input and posted messages queued in turn, the window's thread should carry them out in the
// order they were queued, on itself, and each input should count as done once carried out.
TEST_F(InputTest, CarriedOutInOrderOnTheWindowsThread) {
  WindowThread owner;
  HWND hwnd = owner.hwnd();
  std::vector<InputId> ids;
  ids.push_back(PostMessageInput(hwnd, kRecord, 1, 0));
  ASSERT_TRUE(WinPostMsg(hwnd, kRecord, 2, 0));
  ids.push_back(PostFocus(hwnd));
  ids.push_back(PostText(hwnd, "typed"));
  ids.push_back(PostMessageInput(hwnd, kRecord, 3, 0));
  ASSERT_TRUE(WinPostMsg(hwnd, WM_QUIT, 0, 0));
  owner.Join();
  EXPECT_EQ(TheLog(),
            (std::vector<std::string>{"record 1", "record 2", "focus", "text typed", "record 3"}));
  std::lock_guard<std::mutex> lock(gMu);
  EXPECT_FALSE(gWrongThread);
  for (InputId id : ids) {
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(InputDone(id));
  }
}

// Given an input that leads the window's thread into a modal loop waiting for the user (a message
// box opened in answer), input queued after it should reach the box: nobody waits for the first
// one.
TEST_F(InputTest, AnInputThatOpensAModalLoopHoldsUpNothing) {
  WindowThread owner;
  HWND hwnd = owner.hwnd();
  InputId open = PostMessageInput(hwnd, kOpenBox, 0, 0);
  HWND box = testing::WaitForMessageBox();
  ASSERT_NE(box, NULLHANDLE);
  EXPECT_FALSE(InputDone(open));
  InputId answer = PostClick(WinWindowFromID(box, MBID_CANCEL));
  EXPECT_NE(answer, 0u);
  WindowWatch watch;
  EXPECT_TRUE(watch.WaitUntil([&] { return InputDone(open) && InputDone(answer); },
                              WindowWatch::Clock::now() + 5s));
  WinPostMsg(hwnd, WM_QUIT, 0, 0);
  owner.Join();
  EXPECT_EQ(TheLog(), (std::vector<std::string>{"box " + std::to_string(MBID_CANCEL)}));
}

// Given input whose window or queue goes away before its thread gets to it, the input should be
// dropped and count as done; input for no window is refused.
TEST_F(InputTest, InputWithoutItsWindowIsDropped) {
  EXPECT_EQ(PostClick(0x7FFFFF), 0u);
  EXPECT_TRUE(InputDone(0));
  struct Case {
    const char* name;
    bool destroyQueue;  // the thread ends without a message loop; else its window goes first
  } cases[] = {{"window destroyed", false}, {"queue destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<InputId> posted;
    std::shared_future<InputId> id = posted.get_future().share();
    std::thread owner([&] {
      ThreadQueue queue;
      gOwner = std::this_thread::get_id();
      HWND hwnd = WinCreateWindow(HWND_OBJECT, "InputTest", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                  nullptr, nullptr);
      posted.set_value(PostMessageInput(hwnd, kRecord, 7, 0));
      if (c.destroyQueue) return;
      WinDestroyWindow(hwnd);
      WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
      QMSG qmsg;
      while (WinGetMsg(queue.hab(), &qmsg, 0, 0, 0)) WinDispatchMsg(queue.hab(), &qmsg);
    });
    owner.join();
    EXPECT_NE(id.get(), 0u);
    EXPECT_TRUE(InputDone(id.get()));
    EXPECT_EQ(TheLog(), std::vector<std::string>{});
  }
}

// Given a window thread that handles a message, it should report that it waits again, in a new
// idle spell; a thread that handles nothing keeps its spell.
TEST_F(InputTest, IdleSpellsFollowTheHandledMessages) {
  WindowThread owner;
  HWND hwnd = owner.hwnd();
  WindowWatch watch;
  auto deadline = [] { return WindowWatch::Clock::now() + 5s; };
  uint64_t first = 0;
  ASSERT_TRUE(watch.WaitUntil([&] { return IsWindowThreadIdle(hwnd, &first); }, deadline()));
  uint64_t again = 0;
  EXPECT_TRUE(IsWindowThreadIdle(hwnd, &again));
  EXPECT_EQ(again, first);
  for (bool send : {false, true}) {
    uint64_t before = 0;
    ASSERT_TRUE(IsWindowThreadIdle(hwnd, &before));
    if (send) {
      WinSendMsg(hwnd, kRecord, 8, 0);
    } else {
      WinPostMsg(hwnd, kRecord, 9, 0);
    }
    uint64_t after = 0;
    EXPECT_TRUE(watch.WaitUntil([&] { return IsWindowThreadIdle(hwnd, &after) && after != before; },
                                deadline()))
        << (send ? "sent" : "posted");
  }
  WinPostMsg(hwnd, WM_QUIT, 0, 0);
  owner.Join();
  EXPECT_EQ(TheLog(), (std::vector<std::string>{"record 9", "record 8"}));
}

// Given a wait for a condition that never holds, the watch should end it at the deadline, and at
// once when cancelled.
TEST_F(InputTest, WatchEndsAtTheDeadlineOrWhenCancelled) {
  WindowWatch watch;
  auto start = WindowWatch::Clock::now();
  EXPECT_FALSE(watch.WaitUntil([] { return false; }, start + 50ms));
  EXPECT_GE(WindowWatch::Clock::now() - start, 50ms);
  std::thread canceller([&] { watch.Cancel(); });
  EXPECT_FALSE(watch.WaitUntil([] { return false; }, WindowWatch::Clock::now() + 60s));
  canceller.join();
  EXPECT_FALSE(watch.WaitForChange(watch.changes(), std::nullopt));
}

// An observer that stays inside OnEvent until it is let go.
class BlockingObserver : public Observer {
 public:
  void OnEvent(const Event& e) override {
    if (e.kind != EventKind::kEnabled) return;
    std::unique_lock<std::mutex> lock(mu_);
    inside_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return released_; });
    left_ = true;
  }
  void WaitUntilInside() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return inside_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu_);
    released_ = true;
    cv_.notify_all();
  }
  bool left() {
    std::lock_guard<std::mutex> lock(mu_);
    return left_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool inside_ = false, released_ = false, left_ = false;
};

// Given an observer inside OnEvent on another thread, RemoveObserver should return only after that
// call has ended, so that the observer can be destroyed right away.
TEST_F(InputTest, RemoveObserverWaitsForACallInProgress) {
  BlockingObserver observer;
  AddObserver(&observer);
  WindowThread owner;
  HWND hwnd = owner.hwnd();
  std::thread notifier([&] { WinEnableWindow(hwnd, FALSE); });
  observer.WaitUntilInside();
  std::atomic<bool> removed{false};
  bool leftBeforeRemoved = false;
  std::thread remover([&] {
    RemoveObserver(&observer);
    leftBeforeRemoved = observer.left();
    removed = true;
  });
  // Gives a RemoveObserver that does not wait the time to return early (the check cannot fail when
  // it does wait).
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(removed);
  observer.Release();
  remover.join();
  notifier.join();
  EXPECT_TRUE(leftBeforeRemoved);
  WinPostMsg(hwnd, WM_QUIT, 0, 0);
}

}  // namespace
}  // namespace pm
