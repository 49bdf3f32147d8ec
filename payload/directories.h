// Creating the directories an entry's target needs, with their install-log records.
#ifndef QUARIX_PAYLOAD_DIRECTORIES_H_
#define QUARIX_PAYLOAD_DIRECTORIES_H_

#include <string>

namespace quarix {

class InstallContext;

// Creates path and every missing directory above it. Returns 1 when the path is taken to exist
// afterwards, 0 for an empty path or when a component cannot be created because the path above it
// is missing. Each component handled is recorded with "<NewDir>" while the install log is open and
// singleFileMode is clear (both of ctx's state); a relative path is recorded relative. Directories
// are made through ctx's Env.
int MakeDirectoryPath(InstallContext& ctx, const std::string& path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_DIRECTORIES_H_
