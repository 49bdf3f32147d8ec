/*
 * Scoped hold on the machine-wide CONFIG.SYS semaphore: construction opens it and waits without
 * limit for ownership, and destruction releases it only if owned, then closes it.
 */
#include "actions/config_sys_lock.h"

namespace quarix {

ConfigSysLock::ConfigSysLock() {
  platform::Env& os = platform::Os();
  if (os.OpenMutexSem(kConfigSysSemaphore, &handle_) != platform::NO_ERROR) return;
  // A failed request leaves owned_ false, so the caller must refuse the edit, while the destructor
  // still closes the opened handle.
  owned_ = os.RequestMutexSem(handle_, platform::SEM_INDEFINITE_WAIT) == platform::NO_ERROR;
}

ConfigSysLock::~ConfigSysLock() {
  if (handle_ == 0) return;
  if (owned_) platform::Os().ReleaseMutexSem(handle_);
  platform::Os().CloseMutexSem(handle_);
}

}  // namespace quarix
