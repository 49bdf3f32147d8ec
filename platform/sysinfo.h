// System values, file-system information and the hard-error switch of the emulated machine.
#ifndef QUARIX_PLATFORM_SYSINFO_H_
#define QUARIX_PLATFORM_SYSINFO_H_

#include <cstdint>

#include "platform/errors.h"

namespace platform {

// DosQuerySysInfo indexes (1-based, as OS/2 numbers them).
inline constexpr uint32_t QSV_MAX_PATH_LENGTH = 1;
inline constexpr uint32_t QSV_BOOT_DRIVE = 5;
inline constexpr uint32_t QSV_MAX = 23;

inline constexpr uint32_t FSIL_ALLOC = 1;
inline constexpr uint32_t FERR_DISABLEHARDERR = 0;
inline constexpr uint32_t FERR_ENABLEHARDERR = 1;

// DosQueryFSInfo's FSALLOCATE record.
struct FsAllocation {
  uint32_t fileSystemId = 0;
  uint32_t sectorsPerUnit = 0;
  uint32_t units = 0;
  uint32_t availableUnits = 0;
  uint16_t bytesPerSector = 0;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_SYSINFO_H_
