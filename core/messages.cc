/*
 * Formats a printf-style text into a buffer of fixed size, records it in the message log, then
 * hands it to the context's user side. ReportError first marks the installation as reported and
 * aborted, so that state is set before anything is shown.
 */
#include "core/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/install_context.h"
#include "core/message_log.h"

namespace quarix {

namespace {

constexpr size_t kShowMessageBuffer = 4096;
constexpr size_t kReportErrorBuffer = 1024;

// Formats into a buffer of `size` bytes (terminator included); longer texts are cut.
std::string Format(size_t size, const char* format, va_list args) {
  std::string text(size, '\0');
  int n = std::vsnprintf(text.data(), size, format, args);
  // vsnprintf returns the full length it wanted, so a cut text is trimmed to size - 1: 6,000
  // characters with a size of 4,096 leave 4,095. A negative result gives an empty text.
  text.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1));
  return text;
}

}  // namespace

int ShowMessage(InstallContext& ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(kShowMessageBuffer, format, args);
  va_end(args);
  // The text is logged before it is shown, so a report of a failed log write comes before the
  // message that caused it.
  RecordMessage(ctx.ui(), text);
  return ctx.ui().ShowText(text, MessageStyle::kInformation);
}

int ReportError(InstallContext& ctx, const char* format, ...) {
  ctx.state.errorFlag = ErrorFlag::kReported;
  ctx.state.installPhase = InstallPhase::kAborted;
  va_list args;
  va_start(args, format);
  std::string text = Format(kReportErrorBuffer, format, args);
  va_end(args);
  RecordMessage(ctx.ui(), text);
  return ctx.ui().ShowText(text, MessageStyle::kError);
}

}  // namespace quarix
