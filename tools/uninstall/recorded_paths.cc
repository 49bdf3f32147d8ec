/*
 * Turns recorded paths into full OS/2 paths through the platform layer, falling back to the text
 * with "/" turned into "\" when the layer fails. The upper-case key, the folder above and the
 * depth come from such a full path and give the uninstaller comparable values.
 */
#include "tools/uninstall/recorded_paths.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"

namespace quarix {

std::string FullPath(std::string_view recorded) {
  std::string full;
  if (platform::FullOs2Path(recorded, &full) == platform::NO_ERROR) return full;
  full = std::string(recorded);
  std::replace(full.begin(), full.end(), '/', '\\');
  return full;
}

std::string PathKey(std::string_view fullPath) { return platform::UpperAscii(fullPath); }

std::string FolderAbove(const std::string& fullPath) {
  const size_t separator = fullPath.rfind('\\');
  // "C:\X" has its "\" at 2: the folder above is the root.
  if (separator == std::string::npos || separator <= 2) return "";
  return fullPath.substr(0, separator);
}

int PathDepth(const std::string& fullPath) {
  return static_cast<int>(std::count(fullPath.begin(), fullPath.end(), '\\'));
}

bool IsRelativePath(std::string_view recorded) {
  // A drive letter makes a path not relative, even "C:x"; an empty text counts as relative.
  if (recorded.size() >= 2 && recorded[1] == ':') return false;
  return recorded.empty() || (recorded[0] != '\\' && recorded[0] != '/');
}

}  // namespace quarix
