// The machine-wide lock around every read-modify-write of CONFIG.SYS.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_LOCK_H_
#define QUARIX_ACTIONS_CONFIG_SYS_LOCK_H_

#include "platform/env.h"

namespace quarix {

// The machine-wide mutex semaphore every installer and uninstaller owns while it reads, changes
// and writes CONFIG.SYS, so that each edits the file as the one before it left it.
inline constexpr char kConfigSysSemaphore[] = "\\SEM32\\QUARIX\\CONFIG.SYS";

// Opens kConfigSysSemaphore and waits until this thread owns it; releases and closes it when
// destroyed. owned() is false when the semaphore could not be opened or requested: the caller must
// then leave the file alone. Not copyable; used on one thread.
class ConfigSysLock {
 public:
  ConfigSysLock();
  ~ConfigSysLock();
  ConfigSysLock(const ConfigSysLock&) = delete;
  ConfigSysLock& operator=(const ConfigSysLock&) = delete;

  bool owned() const { return owned_; }

 private:
  platform::MutexHandle handle_ = 0;
  bool owned_ = false;
};

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_LOCK_H_
