#include <unistd.h>

#include <cstdio>

#include "app/startup.h"
#include "platform/process.h"

namespace {

// How the process ends when the layer asks for it (a restart through DOS$, a display script that
// cannot go on): the streams are flushed, as the system writes its buffers to disk, and no
// destructor or exit handler runs, since other threads may still be blocked for good.
[[noreturn]] void EndNow(int exitCode) {
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessEnd(EndNow);
  return quarix::InstallerMain(argc, argv);
}
