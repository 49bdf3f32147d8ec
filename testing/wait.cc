/*
 * Polls a condition against a steady-clock deadline; WaitUntilExecuting builds on WaitFor by
 * comparing a file's identity with whatever file a process is running.
 */
#include "testing/wait.h"

#include <sys/stat.h>

#include <thread>

namespace quarix::testing {

// The condition is checked before the deadline, so it is always called at least once. A time-out
// of zero makes one call, and polling repeats every millisecond.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WaitUntilExecuting(pid_t pid, const std::string& path, std::chrono::milliseconds timeout) {
  struct stat target;
  // A path that cannot be stat'ed returns false at once, without waiting.
  if (stat(path.c_str(), &target) != 0) return false;
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // The same inode, not the same name: the file may be reached through a link.
  return WaitFor(
      [&] {
        struct stat running;
        return stat(exe.c_str(), &running) == 0 && running.st_dev == target.st_dev &&
               running.st_ino == target.st_ino;
      },
      timeout);
}

}  // namespace quarix::testing
