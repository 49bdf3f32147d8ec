// The machine-wide installation lock: one installation (or uninstallation) at a time on a machine,
// so that every section of the install log holds one run's records in one block, and what one run
// undoes is never what another is writing.
//
// It is a named mutex semaphore of the platform layer (platform/env.h), which the system releases
// when its owner dies. The installer owns it from before it opens the log until its section is
// closed and its CONFIG.SYS lines and desktop objects are made (the wizard: until the finish page
// or the clean-up ends the section; unattended: until the sequence ends); quarix-uninstall owns it
// while it reads the log, undoes a section and records that. Lock order: this lock first, then the
// CONFIG.SYS lock (actions/config_sys_lock.h), never the other way round.
#ifndef QUARIX_CORE_INSTALL_LOCK_H_
#define QUARIX_CORE_INSTALL_LOCK_H_

#include <atomic>
#include <functional>

#include "platform/env.h"

namespace quarix {

inline constexpr char kInstallSemaphore[] = "\\SEM32\\QUARIX\\INSTALL";

// What a program says, once, when it has to wait for the lock.
inline constexpr char kWaitingForInstallation[] =
    "Another installation is running on this machine. Waiting for it to end...";

// Threads: Acquire and Release may run on different threads (the wizard's run thread takes it and
// the wizard thread gives it back), as long as something orders them (the run's synchronous
// messages do); the lock belongs to the process, not to a thread. Not copyable.
class InstallLock {
 public:
  InstallLock() = default;
  ~InstallLock() { Release(); }
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  // Waits until this process owns the lock. When another program holds it, `waiting` is called
  // once before the wait (to say so). NO_ERROR once owned (also when it was owned already), or the
  // code of the failure: the semaphore could not be opened or requested, and the caller must not
  // go on with the installation.
  platform::ApiRet Acquire(const std::function<void()>& waiting);

  // Gives the lock back; nothing when it is not owned.
  void Release();

  bool owned() const { return owned_; }

 private:
  platform::MutexHandle handle_ = 0;
  std::atomic<bool> owned_{false};
};

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_LOCK_H_
