#include "platform/process.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/machine_env.h"

namespace platform {

namespace {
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

void SetProcessEnd(ProcessEndFunction end) { g_end.store(end); }

void EndProcess(int exitCode) {
  if (ProcessEndFunction end = g_end.load()) end(exitCode);
  std::abort();  // no entry point took the request, or its function returned
}

}  // namespace platform
