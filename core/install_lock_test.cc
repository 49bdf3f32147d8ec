#include "core/install_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/env.h"
#include "testing/machine.h"
#include "testing/wait.h"

namespace quarix {
namespace {

// Given another program that holds the installation lock, Acquire should say so once, wait while
// it is held, and own the lock once it is released; Release gives it back, once.
TEST(InstallLock, WaitsForTheOwnerAndSaysSoOnce) {
  quarix::testing::ScopedMachine machine;
  platform::MutexHandle other = 0;
  ASSERT_EQ(platform::Os().OpenMutexSem(kInstallSemaphore, &other), platform::NO_ERROR);
  ASSERT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_INDEFINITE_WAIT),
            platform::NO_ERROR);
  InstallLock lock;
  std::atomic<int> said = 0;
  std::atomic<bool> owned = false;
  std::thread waiter([&] {
    EXPECT_EQ(lock.Acquire([&] { ++said; }), platform::NO_ERROR);
    owned = true;
  });
  EXPECT_TRUE(quarix::testing::WaitFor([&] { return said.load() == 1; }));
  // A lock that does not hold would let the waiter through within this time.
  EXPECT_FALSE(
      quarix::testing::WaitFor([&] { return owned.load(); }, std::chrono::milliseconds(300)));
  EXPECT_EQ(platform::Os().ReleaseMutexSem(other), platform::NO_ERROR);
  waiter.join();
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(lock.owned());
  EXPECT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_IMMEDIATE_RETURN),
            platform::ERROR_TIMEOUT);

  // Given back on another thread than the one that took it, as the wizard does.
  std::thread([&] { lock.Release(); }).join();
  EXPECT_FALSE(lock.owned());
  EXPECT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_IMMEDIATE_RETURN),
            platform::NO_ERROR);
  lock.Release();  // not owned: nothing happens
  EXPECT_EQ(platform::Os().CloseMutexSem(other), platform::NO_ERROR);
}

// Given a free lock, Acquire should take it without a word, and a second Acquire of the same lock
// should not wait for itself.
TEST(InstallLock, FreeLockIsTakenWithoutAWord) {
  quarix::testing::ScopedMachine machine;
  InstallLock lock;
  int said = 0;
  EXPECT_EQ(lock.Acquire([&] { ++said; }), platform::NO_ERROR);
  EXPECT_EQ(lock.Acquire([&] { ++said; }), platform::NO_ERROR);
  EXPECT_EQ(said, 0);
  EXPECT_TRUE(lock.owned());
}

// A machine whose semaphores cannot be made, or cannot be requested.
class BrokenSemaphores : public platform::EnvWrapper {
 public:
  explicit BrokenSemaphores(bool open) : open_(open) {}
  platform::ApiRet OpenMutexSem(const std::string& name, platform::MutexHandle* handle) override {
    return open_ ? target().OpenMutexSem(name, handle) : platform::ERROR_NOT_ENOUGH_MEMORY;
  }
  platform::ApiRet RequestMutexSem(platform::MutexHandle, uint32_t) override {
    return platform::ERROR_INVALID_HANDLE;
  }

 private:
  bool open_;
};

// Given a semaphore that cannot be opened or requested, Acquire should say why and not own the
// lock.
TEST(InstallLock, LockThatCannotBeHadIsReported) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "request fails" : "open fails");
    quarix::testing::ScopedMachine machine;
    BrokenSemaphores broken(open);
    platform::ScopedEnv scope(&broken);
    InstallLock lock;
    EXPECT_EQ(lock.Acquire(nullptr),
              open ? platform::ERROR_INVALID_HANDLE : platform::ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(lock.owned());
    lock.Release();
  }
}

}  // namespace
}  // namespace quarix
