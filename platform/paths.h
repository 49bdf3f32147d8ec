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
#include "platform/folder_index.h"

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

// ---- Inside the layer: the folder index (platform/folder_index.h) and the layer's own changes.
// Each call takes the path state's lock; any thread.

// What a resolution saw of the path's last name: the stamp of its folder when the name was looked
// up in the folder index (it was not stored with the given case; else invalid), and whether no
// spelling of it exists (only when it was looked up at all: the folders above it exist).
struct LastNameSeen {
  FolderStamp folder;
  bool missing = false;
  // The last name as its folder stores it, when the resolution found it (empty otherwise).
  std::string stored;
};

// ResolvePath that also tells what it saw of the last name.
ApiRet ResolvePath(std::string_view os2Path, std::string* hostPath, LastNameSeen* last);

// Before the layer changes the names of the folder holding hostPath: the stamp that the calls
// below need, kept from ResolvePath when valid, else checked now.
FolderStamp SeenBeforeChange(const std::string& hostPath, const FolderStamp& parentSeen);

// After the layer itself changed a folder, with the stamp SeenBeforeChange gave: hostPath's last
// name was added; removed (a removed folder's own index goes too); renamed to `to`; or its folder
// was changed with its names left as they were.
void NoteNameAdded(const std::string& hostPath, const FolderStamp& before);
void NoteNameRemoved(const std::string& hostPath, const FolderStamp& before);
void NoteNameMoved(const std::string& fromHostPath, const FolderStamp& fromBefore,
                   const std::string& toHostPath, const FolderStamp& toBefore);
void NoteFolderTouched(const std::string& hostPath, const FolderStamp& before);

// How many times the path resolution has listed a folder since the process started; tests show
// with it that adding names to a folder does not list it again.
uint64_t FolderListings();

}  // namespace platform

#endif  // QUARIX_PLATFORM_PATHS_H_
