// Display attachment from the environment.
#include "display/display.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "display/script.h"
#include "display/script_display.h"
#include "display/transcript.h"
#include "display/x11_loader.h"
#include "pm/display.h"

namespace quarix_display {
namespace {

// The attached display and transcript; they live until the process ends.
Transcript* gTranscript = nullptr;
ScriptDisplay* gScript = nullptr;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::chrono::milliseconds ScriptTimeout() {
  std::string v = Env("QUARIX_SCRIPT_TIMEOUT");
  char* end = nullptr;
  double seconds = v.empty() ? 0 : std::strtod(v.c_str(), &end);
  if (v.empty() || end == v.c_str() || *end != '\0' || seconds <= 0) seconds = 10;
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

bool AttachFromEnvironment(std::string* error) {
  // The display and the transcript live until the process ends: their threads
  // and observers may still run while it exits.
  Transcript* transcript = nullptr;
  std::string transcriptPath = Env("QUARIX_TRANSCRIPT");
  if (!transcriptPath.empty()) {
    transcript = gTranscript = new Transcript;
    if (!transcript->Open(transcriptPath, error)) {
      delete transcript;
      gTranscript = nullptr;
      return false;
    }
    pm::AddObserver(transcript);
  }
  std::string display = Env("QUARIX_DISPLAY");
  if (display.rfind("script:", 0) == 0) {
    std::string path = display.substr(7);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read the display script " + path;
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptLine> lines;
    std::string parseError;
    if (!ParseScript(text.str(), &lines, &parseError)) {
      *error = path + ": " + parseError;
      return false;
    }
    ScriptDisplay::Options options;
    options.timeout = ScriptTimeout();
    options.name = path;
    options.transcript = transcript;
    gScript = new ScriptDisplay(std::move(lines), options);
    gScript->Start();
    return true;
  }
  // Every refusal says in one line what the user can do instead.
  const std::string advice =
      "set DISPLAY to a running X server, use QUARIX_DISPLAY=script:FILE, or run unattended "
      "with /U";
  if (display == "none" || ((display.empty() || display == "x11") && Env("DISPLAY").empty())) {
    *error = "no display available: " + advice;
  } else if (display.empty() || display == "x11") {
    std::string reason;
    if (AttachX11Display("", &reason)) return true;
    *error = "no display available: " + reason + "; " + advice;
  } else {
    *error = "no display available: unknown QUARIX_DISPLAY '" + display + "'; " + advice;
  }
  return false;
}

}  // namespace quarix_display
