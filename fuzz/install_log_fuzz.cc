// Fuzz target: the readers of the install log.
//
// Input: the bytes of the install log (C:\OS2\INSTALL\QUARIX.LOG).
//
// Each input runs FindPreviousInstallDir, then RemoveInstalledFiles for the product's name and
// version, on a bare machine that holds a few files the log may name. Beyond the sanitizers, the
// target aborts when a reader writes or deletes outside the machine's drives, when the previous
// directory found does not fit its 400-byte buffer, or when the progress count wrapped below 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "actions/cleanup.h"
#include "actions/previous_dir.h"
#include "core/install_context.h"
#include "core/product.h"
#include "fuzz/sandbox.h"
#include "testing/host_files.h"
#include "testing/recording_ui.h"

namespace {

using quarix::fuzz::Fatal;

// Files the log may name; the guard watches the deletions.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"C/VORN/vxoption.exe", "x"},
    {"C/VORN/sub/a.txt", "a"},
    {"C/OS2/DRIVERS/VORN/GRAPHICS.BPD", "g"},
    {"D/APPS/b.txt", "b"},
};

constexpr uint32_t kFilesDone = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarix::fuzz::FuzzMachine machine({.bare = true}, kFiles);
  machine.Reset();
  quarix::testing::WriteHostFile(machine.machine().Host("C/OS2/INSTALL/QUARIX.LOG"),
                                 std::string(reinterpret_cast<const char*>(data), size));
  quarix::InstallContext ctx;
  quarix::InstallState& state = ctx.state;
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scopedUi(ctx, &ui);
  state.header.productName = quarix::product::kName;
  state.header.version = quarix::product::kVersion;
  state.filesDone = kFilesDone;
  {
    quarix::fuzz::WriteGuard guard(machine.root());
    const std::string& previous = quarix::FindPreviousInstallDir(state);
    if (previous.size() > quarix::kMaxPath) Fatal("a previous directory beyond 399 characters");
    static_cast<void>(quarix::RemoveInstalledFiles(ctx));
    guard.Check();
  }
  if (!state.cleanupDone) Fatal("the clean-up did not mark itself done");
  if (state.filesDone > kFilesDone) Fatal("the progress count wrapped");
  return 0;
}
