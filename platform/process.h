// Process information of the emulated system: the process information block that Env::GetInfoBlocks
// returns (a program that starts as a text-mode process and wants to use the window system marks
// itself by setting the block's type to PT_PM), and how the process ends.
#ifndef QUARIX_PLATFORM_PROCESS_H_
#define QUARIX_PLATFORM_PROCESS_H_

#include <atomic>
#include <cstddef>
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

// The longest path of the program's own file that it can be opened by: the system keeps it in a
// 260-byte buffer that must also take the ".exe" of a second attempt and the terminator.
inline constexpr size_t kMaxProgramPath = 260 - sizeof(".exe");

// What a thread started with Env::CreateThread runs.
using ThreadEntry = void (*)(void* argument);

// Ending the process. Only the program's entry point decides how its process ends (which streams
// are flushed, which code it returns); the layer's own requests to end it, a restart through DOS$
// among them, go through the function it installs here.
using ProcessEndFunction = void (*)(int exitCode);

// Installs the function EndProcess calls; it must not return. Call once at start-up, before other
// threads run.
void SetProcessEnd(ProcessEndFunction end);

// Ends the process through the installed function. Without one (a program that never expects such a
// request), the process aborts.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace platform

#endif  // QUARIX_PLATFORM_PROCESS_H_
