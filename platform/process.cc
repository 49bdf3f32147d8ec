#include "platform/process.h"

#include <unistd.h>

namespace platform {

ApiRet GetInfoBlocks(ProcessInfoBlock** process) {
  // Programs are started from a shell window, so they begin as windowed
  // text-mode processes.
  static ProcessInfoBlock* block = [] {
    auto* b = new ProcessInfoBlock();
    b->pid = static_cast<uint32_t>(getpid());
    b->parentPid = static_cast<uint32_t>(getppid());
    return b;
  }();
  *process = block;
  return NO_ERROR;
}

}  // namespace platform
