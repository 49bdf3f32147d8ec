// The module's entry point (display/x11/module.h).
#include <cstring>
#include <string>

#include "display/x11/host_forward.h"
#include "display/x11/module.h"
#include "display/x11/x11_display.h"

namespace {

// Copies as much of the message as fits and always leaves room for the closing NUL. A null buffer
// or a zero size drops the message. Example: with errorSize 5, "attached" becomes "atta".
void CopyError(const std::string& message, char* error, size_t errorSize) {
  if (error == nullptr || errorSize == 0) return;
  size_t n = std::min(message.size(), errorSize - 1);
  std::memcpy(error, message.data(), n);
  error[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool quarix_x11_attach(
    const quarix_display::x11::Host* host, const char* displayName, char* error, size_t errorSize) {
  using namespace quarix_display::x11;
  // A second call after a successful attach is refused. The flag is set only once Start succeeds,
  // so a failed attach can be tried again.
  static bool attached = false;
  if (attached) {
    CopyError("the x11 display is attached already", error, errorSize);
    return false;
  }
  // A table whose version or size differs from this build's is rejected before SetHost hands it to
  // every pm:: forwarder.
  if (host == nullptr || host->version != kHostVersion || host->size != sizeof(Host)) {
    CopyError("the x11 display module belongs to another build of the program", error, errorSize);
    return false;
  }
  SetHost(host);
  std::string message;
  if (X11Display::Start(displayName, &message) == nullptr) {
    CopyError(message, error, errorSize);
    return false;
  }
  attached = true;
  return true;
}
