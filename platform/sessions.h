// Queues and sessions of the emulated machine. A session runs the command processor
// stand-in quarix-cmd as an invisible child process; its end is written into the session's
// termination queue.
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

// REQUESTDATA of DosReadQueue.
struct RequestData {
  uint32_t pid = 0;
  uint32_t data = 0;
};

class Sessions {
 public:
  virtual ~Sessions() = default;
  // DosCreateQueue. A name is taken system-wide while its owner lives (a lock file in the
  // machine with the owner's pid; a stale one from a dead process is freed):
  // ERROR_QUE_DUPLICATE when another live process holds it.
  virtual ApiRet CreateQueue(QueueHandle* queue, uint32_t flags, const std::string& name) = 0;
  // DosStartSession. PgmName "CMD.EXE" runs quarix-cmd with pgmInputs when the boot drive
  // has \OS2\CMD.EXE, else ERROR_FILE_NOT_FOUND. Output of the session goes to
  // MACHINE/sessions.log. With a termQ, the child's end is written into that queue.
  virtual ApiRet StartSession(const StartData& data, uint32_t* sessionId, uint32_t* pid) = 0;
  // DosReadQueue: with DCWW_WAIT blocks until an element arrives. *element receives memory
  // that the caller releases with FreeMem; *length its size. The element of a session end
  // holds the session id and the result code (two 16-bit values).
  virtual ApiRet ReadQueue(QueueHandle queue, RequestData* request, uint32_t* length,
                           void** element, uint32_t elementCode, uint32_t wait,
                           uint8_t* priority) = 0;
  virtual ApiRet FreeMem(void* memory) = 0;
  virtual ApiRet CloseQueue(QueueHandle queue) = 0;
};

Sessions& Sess();
void SetSessions(Sessions* replacement);  // null restores the real one

}  // namespace platform

#endif  // QUARIX_PLATFORM_SESSIONS_H_
