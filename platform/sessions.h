// Queues and sessions of the emulated machine. A session runs the command processor stand-in
// quarix-cmd as an invisible child process; its end is written into the session's termination
// queue.
#ifndef QUARIX_PLATFORM_SESSIONS_H_
#define QUARIX_PLATFORM_SESSIONS_H_

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {

using QueueHandle = uint32_t;

inline constexpr uint32_t QUE_FIFO = 0;
inline constexpr uint32_t QUE_CONVERT_ADDRESS = 4;
inline constexpr uint32_t DCWW_WAIT = 0;
inline constexpr uint32_t DCWW_NOWAIT = 1;

inline constexpr uint16_t SSF_RELATED_CHILD = 1;
inline constexpr uint16_t SSF_FGBG_BACK = 1;
inline constexpr uint16_t SSF_INHERTOPT_SHELL = 0;
inline constexpr uint16_t SSF_TYPE_WINDOWABLEVIO = 2;
inline constexpr uint16_t SSF_CONTROL_INVISIBLE = 1;

// STARTDATA, the fields the installer fills.
struct StartData {
  uint16_t length = 60;
  uint16_t related = 0;
  uint16_t fgBg = 0;
  uint16_t traceOpt = 0;
  const char* pgmTitle = nullptr;
  const char* pgmName = nullptr;    // "CMD.EXE"
  const char* pgmInputs = nullptr;  // parameters, e.g. "/c C:\VORN\disk\setup.cmd qeb /u"
  const char* termQ = nullptr;      // termination queue name
  const char* environment = nullptr;
  uint16_t inheritOpt = 0;
  uint16_t sessionType = 0;
  const char* iconFile = nullptr;
  uint32_t pgmHandle = 0;
  uint16_t pgmControl = 0;
  uint16_t initXPos = 0, initYPos = 0, initXSize = 0, initYSize = 0;
  uint16_t reserved = 0;
  char* objectBuffer = nullptr;
  uint32_t objectBuffLen = 0;
};

// How a session ended, the third value of its termination queue element: normally (its program
// returned or exited), or abnormally (it was killed, or it crashed; its result code is then 128 +
// the signal).
inline constexpr uint16_t kSessionEndedNormally = 0;
inline constexpr uint16_t kSessionEndedAbnormally = 1;

// REQUESTDATA of DosReadQueue.
struct RequestData {
  uint32_t pid = 0;
  uint32_t data = 0;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_SESSIONS_H_
