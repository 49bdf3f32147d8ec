/*
 * Turns an OS/2 file-operation return code into a clause a message can end with; codes without
 * their own words become "error " followed by the code in decimal.
 */
#include "core/file_error_text.h"

namespace quarix {

std::string FileErrorText(platform::ApiRet code) {
  switch (code) {
    case platform::ERROR_FILE_NOT_FOUND:
      return "it does not exist";
    case platform::ERROR_PATH_NOT_FOUND:
      return "its folder does not exist";
    case platform::ERROR_ACCESS_DENIED:
      return "access is denied";
    case platform::ERROR_INVALID_DRIVE:
      return "there is no such drive";
    case platform::ERROR_SHARING_VIOLATION:
      return "another program is using it";
    case platform::ERROR_DISK_FULL:
      return "the disk is full";
    // A name that is too long and a malformed name share one clause.
    case platform::ERROR_FILENAME_EXCED_RANGE:
    case platform::ERROR_INVALID_NAME:
      return "the name is not valid";
    default:
      return "error " + std::to_string(code);
  }
}

}  // namespace quarix
