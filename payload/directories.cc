#include "payload/directories.h"

#include <cerrno>
#include <cstdio>

#include "actions/install_log.h"
#include "core/install_state.h"
#include "platform/files.h"

namespace quarix {

namespace {

void LogNewDir(const std::string& path) {
  InstallState& s = State();
  if (s.logFile != nullptr && !s.singleFileMode)
    std::fprintf(s.logFile, kLogNewDir, path.c_str());
}

}  // namespace

int MakeDirectoryPath(const std::string& path) {
  if (path.empty()) return 0;
  std::string copy = path;
  if (copy.back() == '/' || copy.back() == '\\') copy.pop_back();
  platform::FileSystem& files = platform::Files();
  if (files.MakeDir(copy) == 0) {
    LogNewDir(copy);
    return 1;
  }
  for (size_t i = 1; i <= copy.size(); ++i) {
    if (i < copy.size() && copy[i] != '\\' && copy[i] != '/') continue;
    const std::string prefix = copy.substr(0, i);
    if (prefix.back() == ':')
      continue;  // a drive designator is neither created nor logged
    if (files.MakeDir(prefix) != 0 && errno == ENOENT) return 0;
    // Recorded whether it was created now or existed already (any failure other
    // than a missing parent): the log names every directory the target's path
    // runs through.
    LogNewDir(prefix);
  }
  return 1;
}

}  // namespace quarix
