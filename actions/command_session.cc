#include "actions/command_session.h"

#include "core/messages.h"
#include "platform/env.h"

namespace quarix {

namespace {

constexpr char kTerminationQueue[] = "\\QUEUES\\CHILD.QUE";
constexpr uint32_t kObjectBufferSize = 256;

}  // namespace

int RunCommandSession(InstallContext& ctx, const char* parameters) {
  platform::Env& sessions = ctx.env();
  char failingObject[kObjectBufferSize] = {};

  platform::StartData start;
  start.length = 60;
  start.related = platform::SSF_RELATED_CHILD;
  start.fgBg = platform::SSF_FGBG_BACK;
  start.traceOpt = 0;
  start.pgmTitle = "";
  start.pgmName = "CMD.EXE";
  start.pgmInputs = parameters;
  start.termQ = kTerminationQueue;
  start.environment = nullptr;
  start.inheritOpt = platform::SSF_INHERTOPT_SHELL;
  start.sessionType = platform::SSF_TYPE_WINDOWABLEVIO;
  start.pgmControl = platform::SSF_CONTROL_INVISIBLE;
  start.objectBuffer = failingObject;
  start.objectBuffLen = kObjectBufferSize;

  platform::ApiRet failed = platform::NO_ERROR;
  platform::QueueHandle queue = 0;
  platform::ApiRet rc = sessions.CreateQueue(
      &queue, platform::QUE_FIFO | platform::QUE_CONVERT_ADDRESS, kTerminationQueue);
  if (rc != platform::NO_ERROR) {
    failed = rc;
  } else {
    uint32_t sessionId = 0, processId = 0;
    rc = sessions.StartSession(start, &sessionId, &processId);
    if (rc != platform::NO_ERROR) {
      failed = rc;
    } else {
      // Blocks until the session manager reports the child's end. Its result code is not looked
      // at (a setup command that fails is not ours to judge), but a child that was killed or
      // crashed never ran the setup to its end: that is a failure to run it, with its code.
      platform::RequestData request;
      uint32_t length = 0;
      void* element = nullptr;
      uint8_t priority = 0;
      rc =
          sessions.ReadQueue(queue, &request, &length, &element, 0, platform::DCWW_WAIT, &priority);
      if (rc == platform::NO_ERROR) {
        const auto* end = static_cast<const uint16_t*>(element);
        if (end != nullptr && length >= 3 * sizeof(uint16_t) &&
            end[2] == platform::kSessionEndedAbnormally) {
          failed = end[1];
        }
        sessions.FreeMem(element);
      } else {
        failed = rc;
      }
    }
    sessions.CloseQueue(queue);
  }

  if (failed != platform::NO_ERROR) {
    ShowMessage(
        ctx,
        "Error %d while attempting to run SETUP.CMD! Please run \"setup qeb\" from the disk "
        "directory manually.",
        static_cast<int>(failed));
    return 1;
  }
  return 0;
}

}  // namespace quarix
