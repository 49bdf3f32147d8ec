// Replacing one file of the machine by another in a single step (rename over
// the target), for writers that must never leave a file half-written: write the
// new contents beside the target, then move it into place.
#ifndef QUARIX_PLATFORM_MOVE_H_
#define QUARIX_PLATFORM_MOVE_H_

#include <string>

#include "platform/errors.h"

namespace platform {

// Makes the contents of `from` durable, then renames it to `to`, replacing an
// existing `to` atomically: a reader sees either the old or the new file whole,
// also after a crash. Both are OS/2 paths on the same drive. NO_ERROR, or the
// OS/2 code of the failure from ResolvePath or FromErrno (ERROR_FILE_NOT_FOUND
// when `from` is missing, ...); on failure `to` is unchanged. Thread-safe.
ApiRet MoveReplace(const std::string& from, const std::string& to);

}  // namespace platform

#endif  // QUARIX_PLATFORM_MOVE_H_
