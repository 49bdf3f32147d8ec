/*
 * Reads a drive's allocation figures and turns its free units into whole MiB, saturating at the
 * 32-bit maximum.
 */
#include "core/free_space.h"

#include "platform/env.h"

namespace quarix {

uint32_t QueryFreeMegabytes(uint32_t drive) {
  platform::FsAllocation allocation;
  platform::Os().SetHardErrors(platform::FERR_DISABLEHARDERR);
  uint32_t rc = platform::Os().QueryFsInfo(drive, platform::FSIL_ALLOC, &allocation);
  // Turned back on before rc is checked, so a failed query restores the pop-ups too.
  platform::Os().SetHardErrors(platform::FERR_ENABLEHARDERR);
  if (rc != platform::NO_ERROR) return 0;
  // Floating point, so that large drives do not overflow 32-bit arithmetic.
  double bytes = static_cast<double>(allocation.availableUnits) * allocation.sectorsPerUnit *
                 allocation.bytesPerSector;
  double megabytes = bytes / 1048576.0;
  if (megabytes >= 4294967295.0) return 0xFFFFFFFFu;
  // Truncated: 7,812.5 MiB gives 7812.
  return static_cast<uint32_t>(megabytes);
}

}  // namespace quarix
