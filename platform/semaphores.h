// Named mutex semaphores of the emulated machine ("\SEM32\..."), shared by every process that
// runs on the machine: the way installers keep one another out of a file they all rewrite.
// Reached through Env (platform/env.h); each stands for a lock file in MACHINE/semaphores
// that its owner holds locked, so the system frees it when the owner dies.
#ifndef QUARIX_PLATFORM_SEMAPHORES_H_
#define QUARIX_PLATFORM_SEMAPHORES_H_

#include <cstdint>

namespace platform {

using MutexHandle = uint32_t;

// Time-outs of RequestMutexSem, in milliseconds.
inline constexpr uint32_t SEM_IMMEDIATE_RETURN = 0;
inline constexpr uint32_t SEM_INDEFINITE_WAIT = 0xFFFFFFFF;

}  // namespace platform

#endif  // QUARIX_PLATFORM_SEMAPHORES_H_
