// Forked child processes for tests that need several processes at once (concurrent writers of one
// file, a queue name held by another process).
#ifndef QUARIX_TESTING_CHILD_H_
#define QUARIX_TESTING_CHILD_H_

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace quarix::testing {

// Forks a child that runs `body` and ends at once with body's result as its exit code: no exit
// handler of the test program (GoogleTest's among them) runs in the child, and its stdio buffers
// are flushed first. -1 when the fork fails.
inline pid_t StartChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int code = body();
  std::fflush(nullptr);
  _exit(code);
}

// Waits for a child; its exit code, 128 + the signal that ended it, or -1.
inline int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_CHILD_H_
