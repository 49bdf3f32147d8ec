// Fuzz target: the CONFIG.SYS editor.
//
// Input: four parts cut at the first three NUL bytes: the header's setVariableList,
// pathAdditionList and configLineList, then the bytes of C:\CONFIG.SYS. Parts that are missing
// are empty; a missing fourth part means no CONFIG.SYS at all.
//
// Each input runs EditConfigSys on a bare machine with the install log captured. Beyond the
// sanitizers, the target aborts when the editor writes outside the machine's drives, when a
// refused edit (1) changed the file or logged a record, when a finished one (0) left a line
// without its CR LF, or when a side file is left beside CONFIG.SYS.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "actions/config_sys.h"
#include "core/install_context.h"
#include "fuzz/sandbox.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"

namespace {

using quarix::fuzz::Fatal;

// Every line ends with CR LF, and no line holds a CR or LF of its own.
bool AllLinesEndWithCrLf(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos || text.compare(end, 2, "\r\n") != 0) return false;
    start = end + 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarix::fuzz::FuzzMachine machine({.bare = true});
  // sets, paths, lines, CONFIG.SYS
  std::string_view parts[4];
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  int cuts = 0;
  for (; cuts < 3; ++cuts) {
    const size_t at = rest.find('\0');
    if (at == std::string_view::npos) break;
    parts[cuts] = rest.substr(0, at);
    rest.remove_prefix(at + 1);
  }
  parts[cuts] = rest;
  const bool hasConfig = cuts == 3;
  const std::string_view configSys = parts[3];

  machine.Reset();
  const std::string host = machine.machine().Host("C/CONFIG.SYS");
  if (hasConfig) {
    quarix::testing::WriteHostFile(host, std::string(configSys));
  } else {
    std::filesystem::remove(host);
  }
  quarix::InstallContext ctx;
  quarix::InstallState& state = ctx.state;
  quarix::testing::LogCapture log(state);
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scopedUi(ctx, &ui);
  state.unattended = true;
  state.header.setVariableList = parts[0];
  state.header.pathAdditionList = parts[1];
  state.header.configLineList = parts[2];

  int result;
  {
    quarix::fuzz::WriteGuard guard(machine.root(), {log.path(), machine.root() + "/semaphores"});
    result = quarix::EditConfigSys(ctx);
    guard.Check();
  }
  state.logFile.Close();
  const std::string logged = log.Text();
  const bool exists = quarix::testing::HostFileExists(host);
  if (result == 1) {
    if (!logged.empty()) Fatal("a refused edit logged records");
    if (exists != hasConfig ||
        (exists && quarix::testing::ReadHostFile(host) != std::string(configSys))) {
      Fatal("a refused edit changed CONFIG.SYS");
    }
  } else if (result == 0) {
    if (!exists) Fatal("a finished edit left no CONFIG.SYS");
    const std::string after = quarix::testing::ReadHostFile(host);
    if (!AllLinesEndWithCrLf(after)) Fatal("a finished edit left a line without CR LF");
  } else {
    Fatal("EditConfigSys gave " + std::to_string(result));
  }
  for (const auto& entry : std::filesystem::directory_iterator(machine.machine().Host("C"))) {
    const std::string name = entry.path().filename().string();
    if (name != "CONFIG.SYS" && name != "OS2") Fatal("left on drive C: " + name);
  }
  return 0;
}
