// Placeholder until the start-up sequence lands.
#include "core/startup.h"

#include <cstdio>

namespace quarix {

int InstallerMain(int, char**) {
  std::fprintf(stderr, "quarix-sfx: start-up is not built yet\n");
  return 1;
}

}  // namespace quarix
