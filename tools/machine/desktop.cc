// Placeholder until the object store's printer lands in this file.
#include "tools/machine/desktop.h"

#include <cstdio>

#include "platform/machine.h"

namespace quarix {

int MachineDesktopCommand(const std::string& dir) {
  std::string error;
  if (!platform::UseMachine(dir, &error)) {
    std::fprintf(stderr, "quarix-machine: %s\n", error.c_str());
    return 1;
  }
  std::printf("no desktop objects\n");
  return 0;
}

}  // namespace quarix
