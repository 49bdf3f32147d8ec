// Running CMD.EXE with a parameter text in an invisible child session, waiting for its end.
#ifndef QUARIX_ACTIONS_COMMAND_SESSION_H_
#define QUARIX_ACTIONS_COMMAND_SESSION_H_

#include "core/install_context.h"

namespace quarix {

// Starts the session through ctx's Env. 0 when the session started and its end was received; 1
// after a failure and the message (through ctx) "Error %d while attempting to run SETUP.CMD! ..."
// with the failing call's code, or the session's result code when it was killed or crashed.
int RunCommandSession(InstallContext& ctx, const char* parameters);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_COMMAND_SESSION_H_
