#include "actions/previous_dir.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/install_state.h"
#include "core/product.h"
#include "platform/env.h"

namespace quarix {

namespace {

// Line buffer of the log reader: a read takes at most 8,195 characters, line end included, and the
// terminator.
constexpr int kLineBufferSize = 8196;

}  // namespace

const std::string& FindPreviousInstallDir() {
  InstallState& s = State();
  if (!s.previousDir.empty() && !s.bootDrive.empty()) s.previousDir[0] = s.bootDrive[0];

  std::vector<char> line(kLineBufferSize);
  std::string found;
  if (platform::File file; platform::Os().OpenFile(s.logPath, "rb", &file) == platform::NO_ERROR) {
    FILE* log = file.get();
    while (std::fgets(line.data(), kLineBufferSize, log) != nullptr) {
      // A read that ended the file (a last line without its line end) is not taken.
      if (std::feof(log)) break;
      if (line[0] == '<' && std::strstr(line.data(), product::kOptionUtility) != nullptr) {
        found = line.data();  // the last such line wins
      }
    }
  }

  // The path follows the record's first comma; its directory ends at the last "\". A line without
  // either, or a directory that does not fit a 400-byte path, keeps the default.
  const size_t comma = found.find(',');
  if (comma == std::string::npos) return s.previousDir;
  const std::string path = found.substr(comma + 1);
  const size_t lastSeparator = path.rfind('\\');
  if (lastSeparator == std::string::npos || lastSeparator > kMaxPath) return s.previousDir;
  s.previousDir = path.substr(0, lastSeparator);
  return s.previousDir;
}

}  // namespace quarix
