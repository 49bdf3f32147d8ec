/*
 * Builds one flat lock file name from an object name run through UpperAscii: leading separators
 * are dropped, later ones become '_', anything but A-Z, digits, '.', '_' and '$' becomes '-', and
 * ".lock" is appended.
 */
#include "platform/object_names.h"

#include "platform/text.h"

namespace platform {

std::string ObjectLockFileName(const std::string& name) {
  std::string file;
  for (char c : UpperAscii(name)) {
    if (c == '\\' || c == '/') {
      if (!file.empty()) file += '_';
    } else if (c == '.' || c == '_' || c == '$' || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9')) {
      file += c;
    } else {
      file += '-';
    }
  }
  return file + ".lock";
}

}  // namespace platform
