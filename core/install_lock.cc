#include "core/install_lock.h"

namespace quarix {

platform::ApiRet InstallLock::Acquire(const std::function<void()>& waiting) {
  if (owned_) return platform::NO_ERROR;
  platform::Env& os = platform::Os();
  if (handle_ == 0) {
    if (const platform::ApiRet rc = os.OpenMutexSem(kInstallSemaphore, &handle_);
        rc != platform::NO_ERROR) {
      handle_ = 0;
      return rc;
    }
  }
  platform::ApiRet rc = os.RequestMutexSem(handle_, platform::SEM_IMMEDIATE_RETURN);
  if (rc == platform::ERROR_TIMEOUT) {
    if (waiting) waiting();
    rc = os.RequestMutexSem(handle_, platform::SEM_INDEFINITE_WAIT);
  }
  owned_ = rc == platform::NO_ERROR;
  return rc;
}

void InstallLock::Release() {
  if (handle_ == 0) return;
  if (owned_) platform::Os().ReleaseMutexSem(handle_);
  owned_ = false;
  // Closed as well: a handle belongs to the thread that uses it, and the next Acquire may come from
  // another thread.
  platform::Os().CloseMutexSem(handle_);
  handle_ = 0;
}

}  // namespace quarix
