// System values and drive allocation of the emulated machine.
#include "platform/sysinfo.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr uint32_t kMaxPathLength = 260;
constexpr uint64_t kMiB = 1048576;

uint32_t Clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

uint32_t PagesToBytes(long pages) {
  long size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || size < 0) return 0;
  return Clamp32(static_cast<uint64_t>(pages) * static_cast<uint64_t>(size));
}

uint32_t Value(uint32_t index, const Machine& machine) {
  switch (index) {
    case 1:  // QSV_MAX_PATH_LENGTH
      return kMaxPathLength;
    case 2:  // maximum text sessions
      return 16;
    case 3:  // maximum PM sessions
      return 16;
    case 4:  // maximum DOS sessions
      return 48;
    case 5:  // QSV_BOOT_DRIVE
      return static_cast<uint32_t>(machine.settings.boot - 'A' + 1);
    case 6:  // dynamic priority variation
      return 1;
    case 7:  // maximum wait in seconds
      return 3;
    case 8:  // minimum time slice in ms
      return 32;
    case 9:  // maximum time slice in ms
      return 248;
    case 10:  // page size
      return 4096;
    case 11:  // version major
      return 20;
    case 12:  // version minor (Warp 4)
      return 40;
    case 13:  // revision
      return 0;
    case 14: {  // milliseconds since start
      auto now = std::chrono::steady_clock::now().time_since_epoch();
      return static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    case 15:  // time, low word
      return static_cast<uint32_t>(std::time(nullptr));
    case 16:  // time, high word
      return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) >> 32);
    case 17:  // total physical memory
    case 18:  // total resident memory
      return PagesToBytes(sysconf(_SC_PHYS_PAGES));
    case 19:  // total available memory
    case 20:  // maximum private memory
    case 21:  // maximum shared memory
      return PagesToBytes(sysconf(_SC_AVPHYS_PAGES));
    case 22:  // timer interval in tenths of ms
      return 310;
    case 23:  // maximum path component length
      return 255;
    default:
      return 0;
  }
}

// Units of sectorsPerUnit x 512 bytes, the unit doubled until the counts fit 32 bits.
void Describe(uint64_t totalBytes, uint64_t freeBytes, FsAllocation* allocation) {
  uint32_t sectors = 8;
  while (totalBytes / (uint64_t{sectors} * 512) > 0xFFFFFFFFu && sectors < 0x40000000u) {
    sectors *= 2;
  }
  const uint64_t unit = uint64_t{sectors} * 512;
  allocation->sectorsPerUnit = sectors;
  allocation->bytesPerSector = 512;
  allocation->units = Clamp32(totalBytes / unit);
  allocation->availableUnits = Clamp32(freeBytes / unit);
}

}  // namespace

ApiRet MachineServices::QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values,
                                     uint32_t count) {
  if (first < 1 || last > QSV_MAX || first > last || values == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  if (count < last - first + 1) return ERROR_INSUFFICIENT_BUFFER;
  const Machine& machine = CurrentMachine();
  for (uint32_t i = first; i <= last; ++i) values[i - first] = Value(i, machine);
  return NO_ERROR;
}

ApiRet MachineServices::QueryFsInfo(uint32_t drive, uint32_t level, FsAllocation* allocation) {
  if (level != FSIL_ALLOC || allocation == nullptr) return ERROR_INVALID_PARAMETER;
  if (drive == 0) drive = QueryCurrentDisk();
  if (drive > 26) return ERROR_INVALID_DRIVE;
  const Machine& machine = CurrentMachine();
  const char letter = static_cast<char>('A' + drive - 1);
  const std::string folder = machine.DriveFolder(letter);
  if (folder.empty()) return ERROR_INVALID_DRIVE;
  *allocation = FsAllocation{};
  allocation->fileSystemId = drive;
  auto fixed = machine.settings.freeMegabytes.find(letter);
  struct statvfs vfs;
  const bool host = statvfs(folder.c_str(), &vfs) == 0;
  if (fixed != machine.settings.freeMegabytes.end()) {
    // Whole MiB exactly: units of 4 KiB (8 x 512) while they fit, else of 1 MiB.
    const uint64_t mib = fixed->second;
    const uint64_t total = host ? uint64_t{vfs.f_blocks} * vfs.f_frsize : 0;
    if (mib * 256 <= 0xFFFFFFFFu) {
      allocation->sectorsPerUnit = 8;
      allocation->availableUnits = static_cast<uint32_t>(mib * 256);
      allocation->units = std::max(allocation->availableUnits, Clamp32(total / 4096));
    } else {
      allocation->sectorsPerUnit = 2048;
      allocation->availableUnits = Clamp32(mib);
      allocation->units = std::max(allocation->availableUnits, Clamp32(total / kMiB));
    }
    allocation->bytesPerSector = 512;
    return NO_ERROR;
  }
  if (!host) return ERROR_NOT_READY;
  Describe(uint64_t{vfs.f_blocks} * vfs.f_frsize, uint64_t{vfs.f_bavail} * vfs.f_frsize,
           allocation);
  return NO_ERROR;
}

// There are no hard-error pop-ups to switch here.
ApiRet MachineServices::SetHardErrors(uint32_t mode) { return NO_ERROR; }

}  // namespace platform
