// Process information of the emulated system: the process information block
// that DosGetInfoBlocks returns. A program that starts as a text-mode process
// and wants to use the window system marks itself by setting the block's type
// to PT_PM.
#ifndef QUARIX_PLATFORM_PROCESS_H_
#define QUARIX_PLATFORM_PROCESS_H_

#include <atomic>
#include <cstdint>

#include "platform/errors.h"

namespace platform {

inline constexpr uint32_t PT_FULLSCREEN = 0;
inline constexpr uint32_t PT_WINDOWABLEVIO = 2;
inline constexpr uint32_t PT_PM = 3;
inline constexpr uint32_t PT_DETACHED = 4;

struct ProcessInfoBlock {
  uint32_t pid = 0;
  uint32_t parentPid = 0;
  std::atomic<uint32_t> type{PT_WINDOWABLEVIO};
};

// The block of the calling process; it lives as long as the process. Always
// NO_ERROR.
ApiRet GetInfoBlocks(ProcessInfoBlock** process);

}  // namespace platform

#endif  // QUARIX_PLATFORM_PROCESS_H_
