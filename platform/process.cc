/*
 * Serves process requests of the emulated program: its information block, its own program file,
 * detached threads and the end of the process. The block is built once and shared by all callers.
 * A thread's entry and argument travel in a heap record that the new thread owns once
 * pthread_create succeeds. EndProcess runs the function SetProcessEnd stored, and aborts without
 * one.
 */
#include "platform/process.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/machine_env.h"

namespace platform {

namespace {
// Atomic so that EndProcess on any thread sees the function stored at start-up.
std::atomic<ProcessEndFunction> g_end{nullptr};
}  // namespace

ApiRet MachineServices::GetInfoBlocks(ProcessInfoBlock** process) {
  // Programs are started from a shell window, so they begin as windowed text-mode processes.
  static ProcessInfoBlock* block = [] {
    auto* b = new ProcessInfoBlock();
    b->pid = static_cast<uint32_t>(getpid());
    b->parentPid = static_cast<uint32_t>(getppid());
    return b;
  }();
  *process = block;
  return NO_ERROR;
}

ApiRet MachineServices::OpenProgramFile(const char* argv0, File* file) {
  std::string path = argv0 ? argv0 : "";
  struct stat st;
  const bool bareName = path.find('/') == std::string::npos;
  // A bare name like "setup" gives no folder to open it by. It is replaced by the host link to the
  // running executable, and so is a path found neither as given nor with ".exe", provided that
  // link can be read.
  if (bareName || (stat(path.c_str(), &st) != 0 && stat((path + ".exe").c_str(), &st) != 0)) {
    char link[4096];
    const ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
    if (n > 0) path.assign(link, static_cast<size_t>(n));
  }
  if (path.size() > kMaxProgramPath) return ERROR_FILENAME_EXCED_RANGE;
  ApiRet rc = OpenHostFile(path, "rb", file);
  if (rc != NO_ERROR) rc = OpenHostFile(path + ".exe", "rb", file);
  return rc;
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds need more stack: a 65536-byte request becomes 1048576 bytes.
constexpr size_t kStackFactor = 16;
#else
constexpr size_t kStackFactor = 1;
#endif

struct ThreadStart {
  ThreadEntry entry;
  void* argument;
};

void* RunThread(void* start) {
  // Copied and freed before the entry runs, so the record is freed even if the entry never
  // returns.
  const ThreadStart s = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  s.entry(s.argument);
  return nullptr;
}

}  // namespace

ApiRet MachineServices::CreateThread(ThreadEntry entry, void* argument, size_t stackBytes) {
  auto* start = new (std::nothrow) ThreadStart{entry, argument};
  if (start == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete start;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  ApiRet rc = NO_ERROR;
  if (pthread_attr_setstacksize(&attr, stackBytes * kStackFactor) != 0 ||
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0) {
    rc = ERROR_NOT_ENOUGH_MEMORY;
  }
  pthread_t thread;
  if (rc == NO_ERROR) {
    const int error = pthread_create(&thread, &attr, RunThread, start);
    if (error != 0) rc = error == EAGAIN ? ERROR_MAX_THRDS_REACHED : ERROR_NOT_ENOUGH_MEMORY;
  }
  pthread_attr_destroy(&attr);
  // The record passes to the new thread only when pthread_create succeeded; otherwise it is freed
  // here.
  if (rc != NO_ERROR) delete start;
  return rc;
}

void SetProcessEnd(ProcessEndFunction end) { g_end.store(end); }

void EndProcess(int exitCode) {
  if (ProcessEndFunction end = g_end.load()) end(exitCode);
  std::abort();  // no entry point took the request, or its function returned
}

}  // namespace platform
