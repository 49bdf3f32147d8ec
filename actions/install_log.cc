#include "actions/install_log.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/install_state.h"
#include "platform/files.h"

namespace quarix {

namespace {

// Line buffer of the log reader: a read takes at most 8,195 characters, line
// end included, and the terminator.
constexpr int kLineBufferSize = 8196;

// The product's option utility, installed into the user directory and so logged
// with it.
constexpr char kOptionUtility[] = "vxoption.exe";

}  // namespace

const std::string& FindPreviousInstallDir() {
  InstallState& s = State();
  if (!s.previousDir.empty() && !s.bootDrive.empty())
    s.previousDir[0] = s.bootDrive[0];

  std::vector<char> line(kLineBufferSize);
  std::string found;
  if (FILE* log = platform::Files().Open(s.logPath, "rb")) {
    while (std::fgets(line.data(), kLineBufferSize, log) != nullptr) {
      // A read that ended the file (a last line without its line end) is not
      // taken.
      if (std::feof(log)) break;
      if (line[0] == '<' &&
          std::strstr(line.data(), kOptionUtility) != nullptr) {
        found = line.data();  // the last such line wins
      }
    }
    std::fclose(log);
  }

  // The path follows the record's first comma; its directory ends at the last
  // "\". A line without either, or a directory that does not fit a 400-byte
  // path, keeps the default.
  const size_t comma = found.find(',');
  if (comma == std::string::npos) return s.previousDir;
  const std::string path = found.substr(comma + 1);
  const size_t lastSeparator = path.rfind('\\');
  if (lastSeparator == std::string::npos || lastSeparator > kMaxPath)
    return s.previousDir;
  s.previousDir = path.substr(0, lastSeparator);
  return s.previousDir;
}

}  // namespace quarix
