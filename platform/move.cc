#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/machine_env.h"
#include "platform/paths.h"

namespace platform {

namespace {

// fsync of a file or folder; errors are returned as errno values.
int SyncPath(const std::string& hostPath, int flags) {
  const int fd = open(hostPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return result;
}

std::string ParentOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Both paths of a move on the host; a move between drives is refused.
ApiRet ResolveMove(const std::string& from, const std::string& to, std::string* hostFrom,
                   std::string* hostTo, LastNameSeen* toSeen) {
  std::string fullFrom, fullTo;
  if (ApiRet rc = FullOs2Path(from, &fullFrom); rc != NO_ERROR) return rc;
  if (ApiRet rc = FullOs2Path(to, &fullTo); rc != NO_ERROR) return rc;
  // Drives are separate volumes on OS/2 even though here they share one host file system.
  if (fullFrom.empty() || fullTo.empty() || fullFrom[0] != fullTo[0]) return ERROR_NOT_SAME_DEVICE;
  if (ApiRet rc = ResolvePath(from, hostFrom); rc != NO_ERROR) return rc;
  return ResolvePath(to, hostTo, toSeen);
}

}  // namespace

ApiRet MachineServices::MoveReplace(const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  LastNameSeen toSeen;
  if (ApiRet rc = ResolveMove(from, to, &hostFrom, &hostTo, &toSeen); rc != NO_ERROR) return rc;
  // The data must be on disk before the name points at it, or a crash right after the rename could
  // leave an empty file under the old name.
  if (int error = SyncPath(hostFrom, O_RDONLY); error != 0) return FromErrno(error);
  const FolderStamp fromBefore = SeenBeforeChange(hostFrom, FolderStamp());
  const FolderStamp toBefore = SeenBeforeChange(hostTo, toSeen.folder);
  if (std::rename(hostFrom.c_str(), hostTo.c_str()) != 0) return FromErrno(errno);
  NoteNameMoved(hostFrom, fromBefore, hostTo, toBefore);
  // Best effort: make the new name itself durable. The move has happened either way.
  SyncPath(ParentOf(hostTo), O_RDONLY | O_DIRECTORY);
  return NO_ERROR;
}

ApiRet MachineServices::MoveFile(const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  LastNameSeen toSeen;
  if (ApiRet rc = ResolveMove(from, to, &hostFrom, &hostTo, &toSeen); rc != NO_ERROR) return rc;
  struct stat st {};
  if (lstat(hostFrom.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  const FolderStamp fromBefore = SeenBeforeChange(hostFrom, FolderStamp());
  const FolderStamp toBefore = SeenBeforeChange(hostTo, toSeen.folder);
  // The new name is taken only when no file of that name exists, in the same step as the move.
  if (renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE) != 0) {
    return errno == EEXIST ? ERROR_ACCESS_DENIED : FromErrno(errno);
  }
  NoteNameMoved(hostFrom, fromBefore, hostTo, toBefore);
  return NO_ERROR;
}

}  // namespace platform
