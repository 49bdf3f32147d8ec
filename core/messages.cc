#include "core/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/install_state.h"
#include "core/install_ui.h"
#include "core/message_log.h"

namespace quarix {

namespace {

constexpr size_t kShowMessageBuffer = 4096;
constexpr size_t kReportErrorBuffer = 1024;

// Formats into a buffer of `size` bytes (terminator included); longer texts are cut.
std::string Format(size_t size, const char* format, va_list args) {
  std::string text(size, '\0');
  int n = std::vsnprintf(text.data(), size, format, args);
  text.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1));
  return text;
}

}  // namespace

int ShowMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(kShowMessageBuffer, format, args);
  va_end(args);
  RecordMessage(text);
  return Ui().ShowText(text, MessageStyle::kInformation);
}

int ReportError(const char* format, ...) {
  State().errorFlag = kErrorReported;
  State().installPhase = kPhaseAborted;
  va_list args;
  va_start(args, format);
  std::string text = Format(kReportErrorBuffer, format, args);
  va_end(args);
  RecordMessage(text);
  return Ui().ShowText(text, MessageStyle::kError);
}

}  // namespace quarix
