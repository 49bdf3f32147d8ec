// The extraction engine: entries of a package archive onto disk.
#ifndef QUARIX_PAYLOAD_EXTRACT_H_
#define QUARIX_PAYLOAD_EXTRACT_H_

#include <string>

#include "core/install_context.h"

namespace quarix {

// The target could not be opened for writing, or a write failed (the file was named in a message).
inline constexpr int EXTRACT_WRITE_FAILED = -1;
inline constexpr int EXTRACT_CANCELLED = -120;
// An entry whose name could reach outside the installation (a drive or a leading separator of its
// own, a ".." component), holds a control character, or does not fit the 259-character name
// buffer.
inline constexpr int EXTRACT_NAME_REFUSED = -121;
// A read of the archive failed: its bytes lie past the end of the package, or the installer file
// could not be read (minizip's UNZ_ERRNO, which is never taken for a failed write).
inline constexpr int EXTRACT_READ_FAILED = -122;

// Extracts every entry of the archive that OpenPackageArchive just located in ctx. 0 when the loop
// ended normally; 1 on failure (after "Failed to extract archive!") or Cancel. An archive that
// cannot be opened or whose next entry cannot be reached is such a failure too, so a damaged
// installer never passes for a finished run.
int ExtractPackage(InstallContext& ctx);

// ExtractSingleFile's result when package 0's marker is missing (after "Could not find ZIP header
// in executable."): the installer must end with exit code 2.
inline constexpr int kExtractNoArchive = 3;

// Extracts one entry of package 0 into the boot drive's root, always overwriting, without log
// records. 0 extracted; 1 failed (after "Failed to extract file %s"); 2 no such entry;
// kExtractNoArchive.
int ExtractSingleFile(InstallContext& ctx, const char* name);

// Makes the boot drive's root (ctx's bootDrive) the current drive and directory of ctx's Env.
void ChangeToBootRoot(InstallContext& ctx);
// Current drive from the path's first character (upper case), then current directory, in `env`.
void ChangeDriveAndDirectory(platform::Env& env, const std::string& path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_H_
