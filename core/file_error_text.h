// The words a message uses for an OS/2 return code of a file operation.
#ifndef QUARIX_CORE_FILE_ERROR_TEXT_H_
#define QUARIX_CORE_FILE_ERROR_TEXT_H_

#include <string>

#include "platform/errors.h"

namespace quarix {

// What `code` means for the file a message names, as a clause: "it does not exist", "its folder
// does not exist", "access is denied", "the disk is full"; "error N" for a code without words.
std::string FileErrorText(platform::ApiRet code);

}  // namespace quarix

#endif  // QUARIX_CORE_FILE_ERROR_TEXT_H_
