#include "payload/directories.h"

#include "core/install_context.h"
#include "core/install_log.h"
#include "platform/env.h"

namespace quarix {

namespace {

// A failed record leaves the log failed; the file that needed this folder then fails to be recorded
// and the entry fails (payload/extract_entry.cc).
void LogNewDir(InstallState& s, const std::string& path) {
  if (s.logFile.is_open() && !s.singleFileMode) s.logFile.Write(kLogNewDir, path.c_str());
}

}  // namespace

int MakeDirectoryPath(InstallContext& ctx, const std::string& path) {
  if (path.empty()) return 0;
  std::string copy = path;
  if (copy.back() == '/' || copy.back() == '\\') copy.pop_back();
  platform::Env& os = ctx.env();
  if (os.CreateDir(copy) == platform::NO_ERROR) {
    LogNewDir(ctx.state, copy);
    return 1;
  }
  for (size_t i = 1; i <= copy.size(); ++i) {
    if (i < copy.size() && copy[i] != '\\' && copy[i] != '/') continue;
    const std::string prefix = copy.substr(0, i);
    if (prefix.back() == ':') continue;  // a drive designator is neither created nor logged
    const platform::ApiRet rc = os.CreateDir(prefix);
    if (rc == platform::ERROR_PATH_NOT_FOUND || rc == platform::ERROR_FILE_NOT_FOUND ||
        rc == platform::ERROR_INVALID_DRIVE) {
      return 0;  // the path above it is missing (or its drive)
    }
    // Recorded whether it was created now or existed already (any failure other than a missing
    // parent): the log names every directory the target's path runs through.
    LogNewDir(ctx.state, prefix);
  }
  return 1;
}

}  // namespace quarix
