/*
 * Builds the transcript and script displays from files, and reports at exit whether the script ran
 * to its end. AttachScriptDisplay reads and parses the script, starts a ScriptDisplay on its own
 * thread and keeps it in an atomic pointer. FinishScriptDisplay reads that pointer from any thread
 * to find the first line that was never reached.
 */
#include "display/display.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "display/script.h"
#include "display/script_display.h"
#include "pm/display.h"

namespace quarix_display {

namespace {
std::atomic<ScriptDisplay*> g_script{nullptr};
}  // namespace

Transcript* AttachTranscript(const std::string& path, std::string* error) {
  auto* transcript = new Transcript;
  if (!transcript->Open(path, error)) {
    delete transcript;
    return nullptr;
  }
  // Once registered as an observer, the transcript is never deleted, so it outlives every event
  // the layer may still send during exit.
  pm::AddObserver(transcript);
  return transcript;
}

bool AttachScriptDisplay(const std::string& path, std::chrono::milliseconds timeout,
                         Transcript* transcript, void (*endProcess)(int exitCode),
                         std::string* error) {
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
  options.timeout = timeout;
  options.name = path;
  options.transcript = transcript;
  options.endProcess = endProcess;
  auto* display = new ScriptDisplay(std::move(lines), options);
  // Published before Start so that FinishScriptDisplay can find it. The display is never deleted,
  // so its thread may still run while the process exits.
  g_script = display;
  display->Start();
  return true;
}

int FinishScriptDisplay(int exitCode) {
  const ScriptDisplay* script = g_script;
  if (script == nullptr || script->failed()) return exitCode;
  const ScriptLine* line = script->FirstUnreachedLine();
  if (line == nullptr) return exitCode;
  std::fprintf(stderr, "quarix: %s:%d: never reached: %s\n", script->name().c_str(), line->number,
               line->text.c_str());
  std::fflush(stderr);
  // Exit code 0 becomes kScriptUnfinished (6); any other code is kept, so an earlier failure is
  // not hidden.
  return exitCode != 0 ? exitCode : kScriptUnfinished;
}

}  // namespace quarix_display
