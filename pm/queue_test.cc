// Message queues across threads: send, post, get, dispatch and queue destruction.
#include <atomic>
#include <future>
#include <vector>

#include "gtest/gtest.h"
#include "pm/pm.h"
#include "testing/window_system.h"

namespace pm {
namespace {

using testing::ThreadQueue;

constexpr ULONG kPing = WM_USER + 1;  // returns mp1 + 1
constexpr ULONG kAsk = WM_USER + 2;   // asks the window in mp2 for ping(mp1), returns it * 10

MRESULT PingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kPing) return mp1 + 1;
  if (msg == kAsk) return WinSendMsg(HWNDFROMMP(mp2), kPing, mp1, 0) * 10;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override { WinRegisterClass(0, "QueueTestPing", PingProc, 0, 0); }
};

HWND MakePingWindow() {
  return WinCreateWindow(HWND_OBJECT, "QueueTestPing", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                         nullptr);
}

// Given a worker whose window answers by sending back to the main thread's window, the main
// thread's waiting send should handle that inner send and get the combined answer.
TEST_F(QueueTest, SendThatSendsBackDoesNotDeadlock) {
  ThreadQueue main;
  HWND mine = MakePingWindow();
  std::promise<HWND> theirs;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    ThreadQueue q;
    theirs.set_value(MakePingWindow());
    QMSG qmsg;
    while (WinGetMsg(q.hab(), &qmsg, 0, 0, 0)) WinDispatchMsg(q.hab(), &qmsg);
    done = true;
  });
  HWND other = theirs.get_future().get();
  for (MPARAM i : {MPARAM{5}, MPARAM{41}, MPARAM{0}}) {
    EXPECT_EQ(WinSendMsg(other, kAsk, i, MPFROMHWND(mine)), (i + 1) * 10);
  }
  WinPostMsg(other, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_TRUE(done);
}

// Given two threads that send to each other at the same moment, many times, both should finish:
// each handles the other's send while it waits for its own.
TEST_F(QueueTest, TwoThreadsSendingToEachOtherFinish) {
  ThreadQueue main;
  HWND mine = MakePingWindow();
  std::promise<HWND> theirs;
  std::atomic<bool> go{false};
  std::atomic<long> workerSum{0};
  std::thread worker([&] {
    ThreadQueue q;
    theirs.set_value(MakePingWindow());
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 300; ++i) workerSum += static_cast<long>(WinSendMsg(mine, kPing, i, 0));
    // Keep answering until the main thread is done too.
    QMSG qmsg;
    while (WinGetMsg(q.hab(), &qmsg, 0, 0, 0)) WinDispatchMsg(q.hab(), &qmsg);
  });
  HWND other = theirs.get_future().get();
  go = true;
  long mainSum = 0;
  for (int i = 0; i < 300; ++i) mainSum += static_cast<long>(WinSendMsg(other, kPing, i, 0));
  // The worker's last sends need the main thread's queue to be served.
  QMSG qmsg;
  while (workerSum < 300 * 301 / 2) {
    WinPostMsg(NULLHANDLE, WM_NULL, 0, 0);
    WinGetMsg(main.hab(), &qmsg, 0, 0, 0);
  }
  WinPostMsg(other, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_EQ(mainSum, 300 * 301 / 2);
  EXPECT_EQ(workerSum, 300 * 301 / 2);
}

// Given posted messages, WinGetMsg should return them in order and FALSE for WM_QUIT.
TEST_F(QueueTest, PostedMessagesArriveInOrderUntilQuit) {
  ThreadQueue main;
  HWND w = MakePingWindow();
  for (ULONG m : {kPing, WM_USER + 7u, WM_USER + 8u}) ASSERT_TRUE(WinPostMsg(w, m, m, 0));
  WinPostMsg(w, WM_QUIT, 0, 0);
  std::vector<ULONG> got;
  QMSG qmsg;
  while (WinGetMsg(main.hab(), &qmsg, 0, 0, 0)) {
    got.push_back(qmsg.msg);
    EXPECT_EQ(qmsg.hwnd, w);
  }
  EXPECT_EQ(got, (std::vector<ULONG>{kPing, WM_USER + 7, WM_USER + 8}));
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

// Given a thread that never reads its queue and then destroys it, a send waiting for that thread
// should come back with 0 instead of hanging.
TEST_F(QueueTest, SendToAThreadThatDestroysItsQueueReturnsZero) {
  ThreadQueue main;
  std::promise<HWND> theirs;
  std::promise<void> sending;
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    theirs.set_value(MakePingWindow());
    sending.get_future().wait();
    // Only once the send waits for this thread does destroying the queue test anything.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    EXPECT_NE(WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG, 0u);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  HWND other = theirs.get_future().get();
  sending.set_value();
  EXPECT_EQ(WinSendMsg(other, kPing, 1, 0), 0u);
  worker.join();
  EXPECT_FALSE(WinIsWindow(0, other));
}

// Calls that need a queue should fail cleanly on a thread without one.
TEST_F(QueueTest, CallsWithoutAQueueFail) {
  std::thread([] {
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, 0, 1, nullptr), DID_ERROR);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "x", nullptr, 0, MB_OK), MBID_ERROR);
    EXPECT_EQ(MakePingWindow(), NULLHANDLE);
    EXPECT_EQ(WinGetLastError(0), PMERR_NO_MSG_QUEUE);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_NE(hmq, 0u);
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
    EXPECT_EQ(WinGetLastError(hab), PMERR_MSG_QUEUE_ALREADY_EXISTS);
    EXPECT_TRUE(WinDestroyMsgQueue(hmq));
    EXPECT_TRUE(WinTerminate(hab));
  }).join();
}

}  // namespace
}  // namespace pm
