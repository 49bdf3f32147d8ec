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

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Fills values[0 .. last-first] with the values first..last. QSV_MAX_PATH_LENGTH is 260,
  // QSV_BOOT_DRIVE the boot drive number (1 = A:). ERROR_INVALID_PARAMETER for a bad range,
  // ERROR_INSUFFICIENT_BUFFER when count is too small.
  virtual ApiRet QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values,
                              uint32_t count) = 0;
  // Allocation information of a drive by number (1 = A:). free.X of machine.ini overrides the
  // host's free space of the drive folder. ERROR_INVALID_DRIVE when the drive is absent.
  virtual ApiRet QueryFsInfo(uint32_t drive, uint32_t level, FsAllocation* allocation) = 0;
  // DosError: accepted, no effect (there are no hard-error pop-ups here).
  virtual ApiRet SetHardErrors(uint32_t mode) = 0;
};

SystemInfo& System();
void SetSystemInfo(SystemInfo* replacement);  // null restores the real one

}  // namespace platform

#endif  // QUARIX_PLATFORM_SYSINFO_H_
