#include "platform/semaphores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/object_names.h"

namespace platform {

namespace {

// The open semaphores of this process: handle -> the descriptor of its lock file. Each handle
// has a descriptor of its own, so two handles of one name exclude each other even within
// this process.
struct OpenSemaphores {
  std::mutex mutex;
  std::map<MutexHandle, int> fds;
  MutexHandle next = 1;
};

OpenSemaphores& Semaphores() {
  static auto* semaphores = new OpenSemaphores;
  return *semaphores;
}

int DescriptorOf(MutexHandle handle) {
  OpenSemaphores& s = Semaphores();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.fds.find(handle);
  return it == s.fds.end() ? -1 : it->second;
}

}  // namespace

ApiRet MachineServices::OpenMutexSem(const std::string& name, MutexHandle* handle) {
  const std::string root = CurrentMachine().root;
  if (root.empty()) return ERROR_INVALID_DRIVE;
  if (name.empty()) return ERROR_INVALID_NAME;
  const std::string folder = root + "/semaphores";
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return FromErrno(errno);
  const std::string path = folder + "/" + ObjectLockFileName(name);
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(errno);
  OpenSemaphores& s = Semaphores();
  std::lock_guard<std::mutex> lock(s.mutex);
  const MutexHandle id = s.next++;
  s.fds[id] = fd;
  *handle = id;
  return NO_ERROR;
}

ApiRet MachineServices::RequestMutexSem(MutexHandle handle, uint32_t timeout) {
  const int fd = DescriptorOf(handle);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  if (timeout == SEM_INDEFINITE_WAIT) {
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return FromErrno(errno);
    }
    return NO_ERROR;
  }
  // A lock file cannot be waited on for a limited time: it is tried until the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return NO_ERROR;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FromErrno(errno);
    if (std::chrono::steady_clock::now() >= deadline) return ERROR_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ApiRet MachineServices::ReleaseMutexSem(MutexHandle handle) {
  const int fd = DescriptorOf(handle);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  if (flock(fd, LOCK_UN) != 0) return FromErrno(errno);
  return NO_ERROR;
}

ApiRet MachineServices::CloseMutexSem(MutexHandle handle) {
  OpenSemaphores& s = Semaphores();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.fds.find(handle);
  if (it == s.fds.end()) return ERROR_INVALID_HANDLE;
  close(it->second);  // also releases a semaphore still owned
  s.fds.erase(it);
  return NO_ERROR;
}

}  // namespace platform
