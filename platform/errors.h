// OS/2 return codes of the emulated Control Program services, and the one place where a host errno
// becomes such a code.
#ifndef QUARIX_PLATFORM_ERRORS_H_
#define QUARIX_PLATFORM_ERRORS_H_

#include <cstdint>

namespace platform {

using ApiRet = uint32_t;

inline constexpr ApiRet NO_ERROR = 0;
inline constexpr ApiRet ERROR_INVALID_FUNCTION = 1;
inline constexpr ApiRet ERROR_FILE_NOT_FOUND = 2;
inline constexpr ApiRet ERROR_PATH_NOT_FOUND = 3;
inline constexpr ApiRet ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr ApiRet ERROR_ACCESS_DENIED = 5;
inline constexpr ApiRet ERROR_INVALID_HANDLE = 6;
inline constexpr ApiRet ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr ApiRet ERROR_INVALID_DRIVE = 15;
inline constexpr ApiRet ERROR_CURRENT_DIRECTORY = 16;
inline constexpr ApiRet ERROR_NOT_SAME_DEVICE = 17;
inline constexpr ApiRet ERROR_NO_MORE_FILES = 18;
inline constexpr ApiRet ERROR_NOT_READY = 21;
inline constexpr ApiRet ERROR_WRITE_FAULT = 29;
inline constexpr ApiRet ERROR_READ_FAULT = 30;
inline constexpr ApiRet ERROR_SHARING_VIOLATION = 32;
inline constexpr ApiRet ERROR_FILE_EXISTS = 80;
inline constexpr ApiRet ERROR_INVALID_PARAMETER = 87;
inline constexpr ApiRet ERROR_OPEN_FAILED = 110;
inline constexpr ApiRet ERROR_BUFFER_OVERFLOW = 111;
inline constexpr ApiRet ERROR_DISK_FULL = 112;
inline constexpr ApiRet ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr ApiRet ERROR_INVALID_NAME = 123;
inline constexpr ApiRet ERROR_MOD_NOT_FOUND = 126;
inline constexpr ApiRet ERROR_PROC_NOT_FOUND = 127;
inline constexpr ApiRet ERROR_MAX_THRDS_REACHED = 164;
inline constexpr ApiRet ERROR_DIR_NOT_EMPTY = 145;
inline constexpr ApiRet ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr ApiRet ERROR_QUE_DUPLICATE = 332;
inline constexpr ApiRet ERROR_QUE_INVALID_HANDLE = 337;
inline constexpr ApiRet ERROR_QUE_NAME_NOT_EXIST = 343;
inline constexpr ApiRet ERROR_SMG_INVALID_PROGRAM_TYPE = 349;
inline constexpr ApiRet ERROR_SMG_START_IN_BACKGROUND = 457;
inline constexpr ApiRet ERROR_TIMEOUT = 640;

// Maps a host errno value to the OS/2 return code a program would have seen. Every service of the
// layer converts through this function and nowhere else.
ApiRet FromErrno(int error);

// The same for calls that create a name (mkdir, creating open): there ENOENT can only mean that a
// folder above the name is missing, ERROR_PATH_NOT_FOUND.
ApiRet FromErrnoOnCreate(int error);

// The errno a C runtime call reports for a failure of the layer itself (a bad drive, a link leading
// out of the machine), so that fopen-style calls can set errno consistently.
int ToErrno(ApiRet code);

}  // namespace platform

#endif  // QUARIX_PLATFORM_ERRORS_H_
