/*
 * Formats a printf-style overwrite question into a fixed stack buffer and returns the answer from
 * the context's user side.
 */
#include "payload/overwrite_prompt.h"

#include <cstdarg>
#include <cstdio>

namespace quarix {

namespace {
constexpr size_t kMessageBuffer = 1024;
}  // namespace

OverwriteAnswer AskOverwrite(InstallContext& ctx, const char* format, ...) {
  char buffer[kMessageBuffer];
  va_list args;
  va_start(args, format);
  // Longer results are cut to 1,023 characters plus the terminating null.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return ctx.ui().AskOverwrite(buffer);
}

}  // namespace quarix
