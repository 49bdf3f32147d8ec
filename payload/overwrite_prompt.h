// Asking before a newer file is replaced.
#ifndef QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
#define QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_

#include "core/install_context.h"

namespace quarix {

// Formats the question (at most 1,023 characters; longer texts are cut) and asks the user side of
// ctx and returns the answer (kYes when the question could not be shown). Unattended runs answer
// kAll without showing anything. On the wizard's Cancel the run is marked aborted
// (errorFlag 2, installPhase 2).
OverwriteAnswer AskOverwrite(InstallContext& ctx, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_OVERWRITE_PROMPT_H_
