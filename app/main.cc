#include <unistd.h>

#include <cstdio>

#include "app/display_choice.h"
#include "app/startup.h"
#include "core/install_context.h"
#include "core/message_log.h"
#include "platform/process.h"
#include "wizard/worker_thread.h"

namespace {

// How the process ends when the layer asks for it (a restart through DOS$, a display script that
// cannot go on), and when a worker thread still runs: the streams are flushed, as the system writes
// its buffers to disk, and no destructor or exit handler runs, since other threads may still be
// blocked for good or still use what they would tear down.
[[noreturn]] void EndNow(int exitCode) {
  quarix::CloseMessageLog(exitCode);
  std::fflush(nullptr);
  _exit(exitCode);
}

[[noreturn]] void EndOnRequest(int exitCode) { EndNow(quarix::FinishDisplay(exitCode)); }

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessEnd(EndOnRequest);
  // The installer's one context. It is never destroyed: the process may end while a worker thread
  // (the text viewer, the update check) still uses it.
  static quarix::InstallContext* const context = new quarix::InstallContext();
  const int exitCode = quarix::FinishDisplay(quarix::InstallerMain(*context, argc, argv));
  quarix::CloseMessageLog(exitCode);
  // The wizard may end while its text viewer is still open or its update check still runs.
  if (quarix::RunningWorkers() > 0) EndNow(exitCode);
  return exitCode;
}
