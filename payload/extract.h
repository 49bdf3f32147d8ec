// The extraction engine: entries of a package archive onto disk.
#ifndef QUARIX_PAYLOAD_EXTRACT_H_
#define QUARIX_PAYLOAD_EXTRACT_H_

#include <string>

#include "core/install_context.h"

namespace quarix {

// The result of extracting a package.
enum class [[nodiscard]] ExtractResult{
    kDone = 0,
    kFailed = 1,  // after "Failed to extract archive!", or Cancel at the overwrite question
};

// Extracts every entry of the archive that OpenPackageArchive just located in ctx. kDone when the
// loop ended normally; kFailed on failure (after "Failed to extract archive!") or Cancel. An
// archive that cannot be opened or whose next entry cannot be reached is such a failure too, so a
// damaged installer never passes for a finished run.
ExtractResult ExtractPackage(InstallContext& ctx);

// The result of extracting one named file.
enum class [[nodiscard]] SingleFileResult{
    kExtracted = 0,
    kFailed = 1,    // after "Failed to extract file %s"
    kNotFound = 2,  // the package holds no such entry
    // Package 0's marker is missing (after "Could not find ZIP header in executable."): the
    // installer must end with exit code 2.
    kNoArchive = 3,
};

// Extracts one entry of package 0 into the boot drive's root, always overwriting, without log
// records.
SingleFileResult ExtractSingleFile(InstallContext& ctx, const char* name);

// Makes the boot drive's root (ctx's bootDrive) the current drive and directory of ctx's Env.
void ChangeToBootRoot(InstallContext& ctx);
// Current drive from the path's first character (upper case), then current directory, in `env`.
void ChangeDriveAndDirectory(platform::Env& env, const std::string& path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_H_
