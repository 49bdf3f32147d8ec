// The headless display: runs a user script against the windows on a thread of its own.
//
// Every line waits until the top window (the visible top-level window on top of the z-order) is up,
// its thread waits for input, and the line's control exists and is enabled; then it acts as a user
// would, through the input a keyboard and a mouse deliver (pm/input.h). The waits look at the
// windows again after each change the layer reports, never on a clock. After the last line the
// display keeps watching: a window whose thread has waited for the user, handling nothing, for the
// whole time-out is a failure (the script ended too early and the program would hang).
#ifndef QUARIX_DISPLAY_SCRIPT_DISPLAY_H_
#define QUARIX_DISPLAY_SCRIPT_DISPLAY_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display/script.h"
#include "display/transcript.h"
#include "pm/display.h"

namespace quarix_display {

class ScriptDisplay {
 public:
  struct Options {
    std::chrono::milliseconds timeout{10000};
    std::string name = "script";       // how messages name the script (its file)
    Transcript* transcript = nullptr;  // records the actions when set
    // Called once with the message when the script cannot go on. The default prints "quarix:
    // NAME:LINE: message" on stderr and ends the process with exit code 1.
    std::function<void(const std::string&)> fail;
    // How the default `fail` ends the process (the program's own way, which flushes its streams).
    // Without one the process aborts.
    void (*endProcess)(int exitCode) = nullptr;
  };

  ScriptDisplay(std::vector<ScriptLine> lines, Options options);
  ~ScriptDisplay();  // stops and joins the thread
  ScriptDisplay(const ScriptDisplay&) = delete;
  ScriptDisplay& operator=(const ScriptDisplay&) = delete;

  void Start();
  // Ends the watch after the script and joins the thread.
  void Stop();
  // Waits until every line has been carried out (true) or the script failed (false).
  bool WaitUntilDone();
  // The first line whose action has not begun, or null when every line has been reached. A line is
  // reached when its window is up and its action starts, so a program that ends because of the
  // script's last action still counts it as reached. Any thread.
  const ScriptLine* FirstUnreachedLine() const;
  // The script could not go on and has said so.
  bool failed() const { return state_ == 2; }
  const std::string& name() const { return options_.name; }

 private:
  struct Target;
  struct Verb;
  static const Verb kVerbs[];

  void Run();
  bool Execute(const ScriptLine& line, std::string* error);
  // Waits for the line's window (and control) as its verb asks.
  bool WaitForTarget(const Verb& verb, const ScriptLine& line, Target* target, std::string* error);
  // From here on the line counts as reached; called just before its action.
  void Reached(const ScriptLine& line);
  // Waits after the last line until the display is stopped or a window waits too long.
  void Watch();
  void SetState(int state);
  void Fail(const std::string& message);

  // The verbs' checks and actions.
  bool Expect(const ScriptLine& line, const Target& target, std::string* error);
  bool Close(const ScriptLine& line, const Target& target, std::string* error);
  bool Key(const ScriptLine& line, const Target& target, std::string* error);
  bool Answer(const ScriptLine& line, const Target& target, std::string* error);
  bool Click(const ScriptLine& line, const Target& target, std::string* error);
  bool Check(const ScriptLine& line, const Target& target, std::string* error);
  bool Type(const ScriptLine& line, const Target& target, std::string* error);
  bool Select(const ScriptLine& line, const Target& target, std::string* error);
  bool Open(const ScriptLine& line, const Target& target, std::string* error);

  std::vector<ScriptLine> lines_;
  Options options_;
  pm::WindowWatch watch_;  // wakes the display's thread on every change of the windows
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> state_{0};       // 0 running, 1 lines done, 2 failed
  std::atomic<size_t> reached_{0};  // lines whose action has begun
};

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_SCRIPT_DISPLAY_H_
