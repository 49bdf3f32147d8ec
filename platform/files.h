// Types and constants of the file services of Env (platform/env.h).
#ifndef QUARIX_PLATFORM_FILES_H_
#define QUARIX_PLATFORM_FILES_H_

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

inline constexpr uint32_t DCPY_EXISTING = 1;  // DosCopy: replace an existing target

// DosFindFirst attributes.
inline constexpr uint32_t FILE_NORMAL = 0x0000;
inline constexpr uint32_t FILE_READONLY = 0x0001;
inline constexpr uint32_t FILE_HIDDEN = 0x0002;
inline constexpr uint32_t FILE_SYSTEM = 0x0004;
inline constexpr uint32_t FILE_DIRECTORY = 0x0010;
inline constexpr uint32_t FILE_ARCHIVED = 0x0020;
inline constexpr uint32_t MUST_HAVE_DIRECTORY = 0x1000;

struct FileStatus {
  bool isDirectory = false;
  bool readOnly = false;
  uint64_t size = 0;
  time_t accessTime = 0;
  time_t modificationTime = 0;
  // The last name of the path as its folder stores it (names are found without regard to case);
  // empty for a drive's root.
  std::string name;
};

// One found name of a directory search (FILEFINDBUF3's useful part).
struct FindResult {
  std::string name;  // the name as stored, without path
  uint32_t attributes = 0;
  uint64_t size = 0;
  time_t modificationTime = 0;
};

using FindHandle = uint32_t;

}  // namespace platform

#endif  // QUARIX_PLATFORM_FILES_H_
