// OS/2 paths over the machine folder: drive letters, "\" and "/" both separators, names matched
// without regard to case (an existing os2/Drivers is the same folder as OS2\DRIVERS; new names keep
// the case they are given), ".." stopping at the drive root, and no symbolic link leading out of
// the machine.
//
// The current drive and one current directory per drive are process-wide state of the layer,
// guarded by a mutex, set and read through Env (platform/env.h); the host's own working directory
// is never used.
#ifndef QUARIX_PLATFORM_PATHS_H_
#define QUARIX_PLATFORM_PATHS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {

// Resolves an OS/2 path (absolute "C:\A", drive-relative "C:A", rooted "\A" or relative "A")
// against the current drive and directory into a host path inside the machine. Existing components
// are matched without regard to case; the missing tail keeps its case. Returns NO_ERROR,
// ERROR_INVALID_DRIVE (no such drive folder), ERROR_PATH_NOT_FOUND (a missing component before the
// last one is allowed only as the tail: see below), ERROR_ACCESS_DENIED (a link that leads out of
// the machine) or ERROR_FILENAME_EXCED_RANGE. Components after the first missing one are appended
// as given, so a path to be created resolves too; callers learn from the host call whether the
// parent exists.
ApiRet ResolvePath(std::string_view os2Path, std::string* hostPath);

// The canonical OS/2 form of a path: upper-case drive letter, "\" separators, "." and ".." removed,
// e.g. "C:\OS2\INSTALL". The case of existing names is kept as given.
ApiRet FullOs2Path(std::string_view os2Path, std::string* fullPath);

// Resets the current drive to the machine's boot drive and every directory to the root.
void ResetCurrentDirectories();

}  // namespace platform

#endif  // QUARIX_PLATFORM_PATHS_H_
