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

// Given a semaphore another handle owns, a request with a time-out should give up with
// ERROR_TIMEOUT after it (at once for SEM_IMMEDIATE_RETURN), and succeed once the owner releases.
TEST(MutexSemTest, RequestsWithATimeOut) {
  quarix::testing::ScopedMachine machine;
  MutexHandle owner = 0, other = 0;
  ASSERT_EQ(Os().OpenMutexSem("\\SEM32\\TEST\\TIMED", &owner), NO_ERROR);
  ASSERT_EQ(Os().OpenMutexSem("\\SEM32\\TEST\\TIMED", &other), NO_ERROR);
  EXPECT_EQ(Os().RequestMutexSem(owner, SEM_IMMEDIATE_RETURN), NO_ERROR);
  EXPECT_EQ(Os().RequestMutexSem(other, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  EXPECT_EQ(Os().RequestMutexSem(other, 50), ERROR_TIMEOUT);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Os().ReleaseMutexSem(owner), NO_ERROR);
  });
  // Long enough for any machine: the release comes within it.
  EXPECT_EQ(Os().RequestMutexSem(other, 60000), NO_ERROR);
  release.join();
  EXPECT_EQ(Os().RequestMutexSem(owner, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  EXPECT_EQ(Os().CloseMutexSem(other), NO_ERROR);
  EXPECT_EQ(Os().RequestMutexSem(owner, SEM_IMMEDIATE_RETURN), NO_ERROR);
  EXPECT_EQ(Os().CloseMutexSem(owner), NO_ERROR);
  EXPECT_EQ(Os().RequestMutexSem(owner, SEM_IMMEDIATE_RETURN), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace platform
