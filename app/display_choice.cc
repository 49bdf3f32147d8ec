/*
 * Picks and attaches the wizard's display from environment variables. An optional transcript is
 * opened first, then a script display, an X11 display or a refusal is chosen from QUARIX_DISPLAY
 * and DISPLAY. FinishDisplay passes the final exit code through the script display's finish step.
 */
#include "app/display_choice.h"

#include <chrono>
#include <cstdlib>

#include "display/display.h"
#include "display/x11_loader.h"
#include "platform/process.h"

namespace quarix {

namespace {

std::string Env(const char* name) {
  // Unset and empty read alike.
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::chrono::milliseconds ScriptTimeout() {
  const std::string v = Env("QUARIX_SCRIPT_TIMEOUT");
  char* end = nullptr;
  double seconds = v.empty() ? 0 : std::strtod(v.c_str(), &end);
  // Falls back to 10 seconds when the value is unset, not a number, followed by other characters,
  // or not positive; "2.5" gives 2500 ms.
  if (v.empty() || end == v.c_str() || *end != '\0' || seconds <= 0) seconds = 10;
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

bool AttachDisplay(std::string* error) {
  quarix_display::Transcript* transcript = nullptr;
  // A transcript that cannot be opened fails the whole attach before any display is tried.
  if (const std::string path = Env("QUARIX_TRANSCRIPT"); !path.empty()) {
    transcript = quarix_display::AttachTranscript(path, error);
    if (transcript == nullptr) return false;
  }
  const std::string display = Env("QUARIX_DISPLAY");
  if (display.rfind("script:", 0) == 0) {
    // substr(7) drops "script:", so "script:a.txt" runs the script a.txt.
    return quarix_display::AttachScriptDisplay(display.substr(7), ScriptTimeout(), transcript,
                                               platform::EndProcess, error);
  }
  // Every refusal says in one line what the user can do instead.
  const std::string advice =
      "set DISPLAY to a running X server, use QUARIX_DISPLAY=script:FILE, or run unattended with /U";
  if (display == "none" || ((display.empty() || display == "x11") && Env("DISPLAY").empty())) {
    *error = "no display available: " + advice;
  } else if (display.empty() || display == "x11") {
    std::string reason;
    if (quarix_display::AttachX11Display("", &reason)) return true;
    *error = "no display available: " + reason + "; " + advice;
  } else {
    *error = "no display available: unknown QUARIX_DISPLAY '" + display + "'; " + advice;
  }
  return false;
}

int FinishDisplay(int exitCode) { return quarix_display::FinishScriptDisplay(exitCode); }

}  // namespace quarix
