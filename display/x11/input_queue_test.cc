// The display's input queue: actions in order, and no stall behind an action whose window waits for
// input.
#include "display/x11/input_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace quarix_display::x11 {
namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the condition.
template <typename F>
bool WaitFor(F condition) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(InputQueueTest, ActionsRunInOrder) {
  std::atomic<int> done{0};
  // Queues live as long as the process (their workers are detached).
  auto* queue = new InputQueue(5s, [&] { ++done; });
  std::mutex mu;
  std::vector<int> order;
  uint64_t last = 0;
  for (int i = 0; i < 50; ++i) {
    last = queue->Post([&, i] {
      std::lock_guard<std::mutex> lock(mu);
      order.push_back(i);
    });
  }
  ASSERT_TRUE(WaitFor([&] { return queue->Done(last); }));
  EXPECT_TRUE(WaitFor([&] { return done == 50; }));
  std::lock_guard<std::mutex> lock(mu);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// Given an action that blocks until a later action has run (a window that waits in a modal loop for
// input queued behind the send), the later actions should run on a new worker after the stall time,
// in their order, and the blocked one finish afterwards.
TEST(InputQueueTest, AStalledActionDoesNotHoldUpTheRest) {
  auto* queue = new InputQueue(50ms, [] {});
  std::mutex mu;
  std::condition_variable cv;
  bool answered = false;
  std::vector<int> order;
  uint64_t blocked = queue->Post([&] {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return answered; });
    order.push_back(0);
  });
  uint64_t first = queue->Post([&] {
    std::lock_guard<std::mutex> lock(mu);
    order.push_back(1);
  });
  uint64_t answer = queue->Post([&] {
    std::lock_guard<std::mutex> lock(mu);
    order.push_back(2);
    answered = true;
    cv.notify_all();
  });
  EXPECT_FALSE(queue->Done(blocked));
  // Nothing else posts: the display's timer checks for the stall.
  ASSERT_TRUE(WaitFor([&] {
    queue->CheckStall();
    return queue->Done(answer);
  }));
  ASSERT_TRUE(WaitFor([&] { return queue->Done(blocked); }));
  EXPECT_TRUE(queue->Done(first));
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace quarix_display::x11
