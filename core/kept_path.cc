/*
 * Builds keep-folder paths from the drive prefix of a full path: only the second character is
 * checked for ':', and when it is not there every function returns an empty string.
 */
#include "core/kept_path.h"

namespace quarix {

std::string KeepFolderOf(const std::string& original) {
  if (original.size() < 2 || original[1] != ':') return "";
  return original.substr(0, 2) + "\\" + kKeepFolderName;
}

std::string KeptPath(const std::string& original, const std::string& name) {
  const std::string folder = KeepFolderOf(original);
  return folder.empty() ? "" : folder + "\\" + name;
}

std::string NewDataPath(const std::string& original, const std::string& name) {
  const std::string kept = KeptPath(original, name);
  return kept.empty() ? "" : kept + kNewDataSuffix;
}

}  // namespace quarix
