/*
 * Converts host errno values to OS/2 return codes and back; several values fold into one code on
 * each side, so a round trip can change the result.
 */
#include "platform/errors.h"

#include <cerrno>

namespace platform {

ApiRet FromErrno(int error) {
  // Any errno not listed here becomes ERROR_ACCESS_DENIED.
  switch (error) {
    case 0:
      return NO_ERROR;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    // A loop of symbolic links is reported like a missing folder on the way.
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:  // DosCreateDir, DosCopy and DosMove answer an existing name
                  // so
    case ENOTEMPTY:
    // EXDEV, a move across host file systems, is also refused as access denied.
    case EXDEV:
      return ERROR_ACCESS_DENIED;
    case ETXTBSY:  // a module a running process executes
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EIO:
    case ENXIO:
    case ENODEV:
      return ERROR_NOT_READY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

ApiRet FromErrnoOnCreate(int error) {
  // Creating a name: ENOENT can only mean that a folder above it is missing.
  if (error == ENOENT) return ERROR_PATH_NOT_FOUND;
  return FromErrno(error);
}

int ToErrno(ApiRet code) {
  // Lossy in this direction too: ERROR_PATH_NOT_FOUND becomes ENOENT, which FromErrno turns back
  // into ERROR_FILE_NOT_FOUND; every unlisted code becomes EACCES.
  switch (code) {
    case NO_ERROR:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
      return ENOMEM;
    case ERROR_SHARING_VIOLATION:
      return ETXTBSY;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EACCES;
  }
}

}  // namespace platform
