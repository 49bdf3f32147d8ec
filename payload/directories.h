// Creating the directories an entry's target needs, with their install-log records.
#ifndef QUARIX_PAYLOAD_DIRECTORIES_H_
#define QUARIX_PAYLOAD_DIRECTORIES_H_

#include <string>

#include "platform/errors.h"

namespace quarix {

// DosCreateDir of one folder. While the run keeps what it replaces (payload/file_keeper.h), a
// folder that does not exist yet is first recorded with "<DirMade>" and its full path (a relative
// path is taken relative to installPath); a record that fails leaves the folder uncreated
// (ERROR_WRITE_FAULT). Otherwise the result of the creation.
platform::ApiRet CreateRecordedDir(const std::string& path);

// Creates path and every missing directory above it. Returns 1 when the path is taken to exist
// afterwards, 0 for an empty path or when a component cannot be created because the path above it
// is missing. Each component handled is recorded with "<NewDir>" while the install log is open and
// singleFileMode is clear; a relative path is recorded relative.
int MakeDirectoryPath(const std::string& path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_DIRECTORIES_H_
