#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/env.h"
#include "testing/machine.h"
#include "testing/wait.h"

namespace platform {
namespace {

// Given two handles of one named semaphore (as two processes would hold them), the second request
// should wait until the first owner releases it, and closing an owned handle releases it too.
TEST(MutexSemTest, OwnersFollowEachOther) {
  quarix::testing::ScopedMachine machine;
  MutexHandle first = 0, second = 0;
  ASSERT_EQ(Os().OpenMutexSem("\\SEM32\\TEST\\ONE", &first), NO_ERROR);
  ASSERT_EQ(Os().OpenMutexSem("\\sem32\\test\\one", &second), NO_ERROR);  // the same name
  ASSERT_EQ(Os().RequestMutexSem(first, SEM_INDEFINITE_WAIT), NO_ERROR);
  std::atomic<bool> owned{false};
  std::thread waiter([&] {
    EXPECT_EQ(Os().RequestMutexSem(second, SEM_INDEFINITE_WAIT), NO_ERROR);
    owned = true;
    EXPECT_EQ(Os().CloseMutexSem(second), NO_ERROR);  // still owned: closing releases it
  });
  // The waiter cannot get it while the first handle owns it.
  EXPECT_FALSE(
      quarix::testing::WaitFor([&] { return owned.load(); }, std::chrono::milliseconds(200)));
  ASSERT_EQ(Os().ReleaseMutexSem(first), NO_ERROR);
  EXPECT_TRUE(quarix::testing::WaitFor([&] { return owned.load(); }));
  waiter.join();
  // Released by the close: the first handle gets it at once.
  EXPECT_EQ(Os().RequestMutexSem(first, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(Os().CloseMutexSem(first), NO_ERROR);
  EXPECT_EQ(Os().RequestMutexSem(first, SEM_INDEFINITE_WAIT), ERROR_INVALID_HANDLE);
  MutexHandle none = 0;
  EXPECT_EQ(Os().OpenMutexSem("", &none), ERROR_INVALID_NAME);
}

}  // namespace
}  // namespace platform
