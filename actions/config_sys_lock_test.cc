#include "actions/config_sys_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "actions/config_sys.h"
#include "actions/config_sys_undo.h"
#include "core/install_context.h"
#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/wait.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::ReadHostFile;
using quarix::testing::WriteHostFile;

// The two writers of CONFIG.SYS, each asked to turn "A\r\nX=1\r\n" into something else. true when
// the writer reports that it changed the file.
struct Writer {
  const char* name;
  std::function<bool(InstallContext& ctx)> write;
};

const Writer kWriters[] = {
    {"installer's edit",
     [](InstallContext& ctx) {
       ctx.state.header.configLineList = "N=1";
       return EditConfigSys(ctx) == 0;
     }},
    {"uninstaller's undo",
     [](InstallContext&) {
       std::vector<ConfigSysUndoStep> steps;
       return UndoConfigSysEdits("C:\\CONFIG.SYS", {{true, "X=1"}}, false, &steps);
     }},
};

const std::string kBefore = "A\r\nX=1\r\n";

// Tells when the writer asks for the lock, before it blocks on it.
class WatchedRequest : public platform::EnvWrapper {
 public:
  platform::ApiRet RequestMutexSem(platform::MutexHandle handle, uint32_t timeout) override {
    requested = true;
    return target().RequestMutexSem(handle, timeout);
  }
  std::atomic<bool> requested = false;
};

// Given another program that owns the lock, each writer should ask for it and wait, leaving the
// file as it is meanwhile, and change the file once the lock is released.
TEST(ConfigSysLock, WritersWaitForTheOwner) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    LoggedMachine machine;
    WriteHostFile(machine.DriveC("CONFIG.SYS"), kBefore);
    platform::MutexHandle other = 0;
    ASSERT_EQ(platform::Os().OpenMutexSem(kConfigSysSemaphore, &other), platform::NO_ERROR);
    ASSERT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_INDEFINITE_WAIT),
              platform::NO_ERROR);
    WatchedRequest watched;
    std::atomic<bool> done = false;
    bool changed = false;
    {
      platform::ScopedEnv scope(&watched);
      std::thread thread([&] {
        changed = writer.write(machine.ctx());
        done = true;
      });
      EXPECT_TRUE(quarix::testing::WaitFor([&] { return watched.requested.load(); }));
      // A lock that does not hold would let the writer finish within this time.
      EXPECT_FALSE(
          quarix::testing::WaitFor([&] { return done.load(); }, std::chrono::milliseconds(200)));
      EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), kBefore);
      EXPECT_EQ(platform::Os().ReleaseMutexSem(other), platform::NO_ERROR);
      thread.join();
    }
    EXPECT_EQ(platform::Os().CloseMutexSem(other), platform::NO_ERROR);
    EXPECT_TRUE(changed);
    EXPECT_NE(ReadHostFile(machine.DriveC("CONFIG.SYS")), kBefore);
  }
}

// A machine whose semaphores cannot be made (no memory, or the lock file cannot be created).
class NoSemaphores : public platform::EnvWrapper {
 public:
  platform::ApiRet OpenMutexSem(const std::string&, platform::MutexHandle*) override {
    return platform::ERROR_NOT_ENOUGH_MEMORY;
  }
};

// Given a lock that cannot be had, each writer should leave the file alone and say it did not
// change it, rather than edit it unguarded.
TEST(ConfigSysLock, WritersRefuseWithoutTheLock) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    LoggedMachine machine;
    WriteHostFile(machine.DriveC("CONFIG.SYS"), kBefore);
    NoSemaphores broken;
    platform::ScopedEnv scope(&broken);
    EXPECT_FALSE(writer.write(machine.ctx()));
    EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), kBefore);
    EXPECT_EQ(machine.LogText(), "");
  }
}

}  // namespace
}  // namespace quarix
