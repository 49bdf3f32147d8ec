#include "actions/previous_dir.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "core/install_state.h"
#include "core/product.h"
#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

// Line buffer of the log reader: a read takes at most 8,195 characters, line end included, and the
// terminator.
constexpr int kLineBufferSize = 8196;
// The start of a file record: the tag and the comma before the path.
constexpr std::string_view kFileRecordPrefix = "<FileInst>,";
constexpr std::string_view kRemovedRecordPrefix = "<FileRemoved>,";

// True for the "<FileInst>" record of the option utility: the file name after the path's last
// "\" is vxoption.exe (letters compared without regard to case). Only this record names the
// directory the utility was installed into; the desktop objects' records of the same installation
// hold the utility's path too, in the middle of other fields.
bool IsOptionUtilityRecord(const char* line) {
  std::string_view record(line);
  if (!record.starts_with(kFileRecordPrefix)) return false;
  while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
    record.remove_suffix(1);
  const size_t lastSeparator = record.rfind('\\');
  if (lastSeparator == std::string_view::npos) return false;
  return platform::EqualsIgnoringCase(record.substr(lastSeparator + 1), product::kOptionUtility);
}

}  // namespace

const std::string& FindPreviousInstallDir(InstallState& s) {
  if (!s.previousDir.empty() && !s.bootDrive.empty()) s.previousDir[0] = s.bootDrive[0];

  std::vector<char> line(kLineBufferSize);
  std::string found;
  if (platform::File file; platform::Os().OpenFile(s.logPath, "rb", &file) == platform::NO_ERROR) {
    platform::LineReader log(file);
    // A record is taken unless a "<FileRemoved>" record of its path follows it: a utility whose
    // data failed was deleted again and installed nowhere. The removal need not follow it
    // directly: entries prepared after the one that failed come in between.
    std::vector<std::string> taken;
    while (log.ReadLine(line.data(), kLineBufferSize)) {
      // A read that ended the file (a last line without its line end) is not taken.
      if (log.AtEnd()) break;
      const std::string_view next(line.data());
      if (next.starts_with(kRemovedRecordPrefix)) {
        const std::string_view path = next.substr(kRemovedRecordPrefix.size());
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
          if (std::string_view(*it).substr(kFileRecordPrefix.size()) == path) {
            taken.erase(std::next(it).base());
            break;
          }
        }
      }
      if (IsOptionUtilityRecord(line.data())) taken.push_back(line.data());
    }
    if (!taken.empty()) found = taken.back();  // the last such record wins
  }

  // The path follows the record's first comma; its directory ends at the last "\". A directory
  // that does not fit a 400-byte path keeps the default.
  const size_t comma = found.find(',');
  if (comma == std::string::npos) return s.previousDir;
  const std::string path = found.substr(comma + 1);
  const size_t lastSeparator = path.rfind('\\');
  if (lastSeparator == std::string::npos || lastSeparator > kMaxPath) return s.previousDir;
  s.previousDir = path.substr(0, lastSeparator);
  return s.previousDir;
}

}  // namespace quarix
