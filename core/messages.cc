#include "core/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/install_state.h"
#include "pm/pm.h"

namespace quarix {

namespace {

constexpr size_t kShowMessageBuffer = 4096;
constexpr size_t kReportErrorBuffer = 1024;
// 0x4030 and 0x5040.
constexpr pm::ULONG kInformationStyle =
    pm::MB_OK | pm::MB_INFORMATION | pm::MB_MOVEABLE;
constexpr pm::ULONG kErrorStyle =
    pm::MB_OK | pm::MB_ERROR | pm::MB_SYSTEMMODAL | pm::MB_MOVEABLE;

// Formats into a buffer of `size` bytes (terminator included); longer texts are
// cut.
std::string Format(size_t size, const char* format, va_list args) {
  std::string text(size, '\0');
  int n = std::vsnprintf(text.data(), size, format, args);
  text.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1));
  return text;
}

int Show(const std::string& text, pm::ULONG style) {
  InstallState& state = State();
  if (state.unattended) {
    // One line per message, flushed at once so that the order with a child
    // session's output and with the process end is kept.
    std::fwrite(text.data(), 1, text.size(), stdout);
    int result = std::fputc('\n', stdout);
    std::fflush(stdout);
    return result;
  }
  // Before the header is loaded there is no caption: the box gets the default
  // title.
  const char* caption =
      state.header.loaded ? state.header.caption.c_str() : nullptr;
  return static_cast<int>(pm::WinMessageBox(pm::HWND_DESKTOP, pm::HWND_DESKTOP,
                                            text.c_str(), caption, 0, style));
}

}  // namespace

int ShowMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(kShowMessageBuffer, format, args);
  va_end(args);
  return Show(text, kInformationStyle);
}

int ReportError(const char* format, ...) {
  State().errorFlag = kErrorReported;
  State().installPhase = kPhaseAborted;
  va_list args;
  va_start(args, format);
  std::string text = Format(kReportErrorBuffer, format, args);
  va_end(args);
  return Show(text, kErrorStyle);
}

}  // namespace quarix
