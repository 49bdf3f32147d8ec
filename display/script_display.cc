/*
 * Plays a parsed script against the window layer on a thread of its own, acting like a user. Each
 * line's verb, found in kVerbs, names a wait condition and an action. WaitForTarget waits on
 * watch_ until the top window is idle and the condition holds, or until the time-out passes; the
 * action then checks the control and posts input. reached_ counts the lines acted on, and state_
 * is 0 while running, 1 when done and 2 on failure. After the last line, Watch looks for a window
 * left waiting for the user; every failure goes through options_.fail.
 */
#include "display/script_display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "pm/controls.h"
#include "pm/display.h"
#include "pm/input.h"
#include "pm/pm.h"

namespace quarix_display {
namespace {

using Clock = std::chrono::steady_clock;

pm::HWND TopWindow() {
  std::vector<pm::HWND> top = pm::VisibleTopLevelWindows();
  // The first visible top-level window counts as the one on top; NULLHANDLE when none is visible.
  return top.empty() ? pm::NULLHANDLE : top.front();
}

// A control with this id anywhere below the window.
pm::HWND FindDescendant(pm::HWND parent, pm::ULONG id) {
  // Direct children are checked before anything deeper, then each child's subtree is searched in
  // turn, so an id found at the first level wins.
  for (pm::HWND child : pm::ChildWindows(parent)) {
    pm::WindowInfo info;
    if (pm::QueryWindowInfo(child, &info) && info.id == id) return child;
  }
  for (pm::HWND child : pm::ChildWindows(parent)) {
    if (pm::HWND found = FindDescendant(child, id)) return found;
  }
  return pm::NULLHANDLE;
}

std::string Describe(pm::HWND hwnd) {
  pm::WindowInfo info;
  if (hwnd == pm::NULLHANDLE || !pm::QueryWindowInfo(hwnd, &info)) return "no window";
  if (info.isMessageBox) return "message box \"" + info.text + "\"";
  if (info.isDialog) return "dialog " + std::to_string(info.id) + " \"" + info.text + "\"";
  return "window \"" + info.text + "\"";
}

std::string MessageBoxText(pm::HWND box) {
  for (pm::HWND child : pm::ChildWindows(box)) {
    pm::WindowInfo info;
    // The first static child's text is taken as the message box's text; it is empty when there is
    // none.
    if (pm::QueryWindowInfo(child, &info) && info.className == pm::WC_STATIC) return info.text;
  }
  return {};
}

std::string Label(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Every '~' is dropped and the rest lowered, so "~Yes" compares equal to the parsed word
    // "yes".
    if (c != '~') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsButton(const pm::WindowInfo& info, pm::ULONG kind) {
  // Only the bits under BS_PRIMARYSTYLES are compared, so other style flags do not change the
  // button's kind.
  return info.className == pm::WC_BUTTON && (info.style & pm::BS_PRIMARYSTYLES) == kind;
}

}  // namespace

// The window and control a line acts on, once its wait is over.
struct ScriptDisplay::Target {
  pm::HWND top = pm::NULLHANDLE;
  pm::HWND control = pm::NULLHANDLE;
  // Filled only when a wait found a control; otherwise it stays default-constructed.
  pm::WindowInfo info;  // the control's
};

// One verb of the script: what its line waits for, then what it checks and does.
struct ScriptDisplay::Verb {
  enum class Wait {
    kDialog,       // the dialog ID on top (no message box)
    kAnyWindow,    // any window on top
    kTitled,       // a window on top with the title ARGUMENT (any window without one)
    kButtonLabel,  // a push button labelled WORD in the window on top
    kControl,      // the control ID below the window on top, visible and enabled
  };
  const char* name;
  Wait wait;
  // Called by Execute once WaitForTarget has succeeded for the line.
  bool (ScriptDisplay::*act)(const ScriptLine& line, const Target& target, std::string* error);
};

// Execute takes the entry whose name equals the line's verb; the names match the verbs ParseScript
// accepts.
const ScriptDisplay::Verb ScriptDisplay::kVerbs[] = {
    {"expect", Verb::Wait::kDialog, &ScriptDisplay::Expect},
    {"close", Verb::Wait::kTitled, &ScriptDisplay::Close},
    {"key", Verb::Wait::kAnyWindow, &ScriptDisplay::Key},
    {"answer", Verb::Wait::kButtonLabel, &ScriptDisplay::Answer},
    {"click", Verb::Wait::kControl, &ScriptDisplay::Click},
    {"check", Verb::Wait::kControl, &ScriptDisplay::Check},
    {"type", Verb::Wait::kControl, &ScriptDisplay::Type},
    {"select", Verb::Wait::kControl, &ScriptDisplay::Select},
    {"open", Verb::Wait::kControl, &ScriptDisplay::Open},
};

ScriptDisplay::ScriptDisplay(std::vector<ScriptLine> lines, Options options)
    : lines_(std::move(lines)), options_(std::move(options)) {
  if (!options_.fail) {
    // Other threads may be blocked for good: the process ends at once, without waiting for them,
    // through the program's way of ending.
    options_.fail = [end = options_.endProcess](const std::string& message) {
      std::fprintf(stderr, "quarix: %s\n", message.c_str());
      std::fflush(nullptr);
      if (end != nullptr) end(1);
      // Reached when endProcess is null or returns, so the default fail never returns to its
      // caller.
      std::abort();
    };
  }
}

// Stop sets the flag, cancels the wait and joins, so the thread never outlives the object it uses.
ScriptDisplay::~ScriptDisplay() { Stop(); }

void ScriptDisplay::Start() {
  thread_ = std::thread([this] { Run(); });
}

void ScriptDisplay::Stop() {
  // The flag is set before Cancel, so a wait woken by Cancel sees it and returns instead of
  // waiting again.
  stop_ = true;
  watch_.Cancel();
  if (thread_.joinable()) thread_.join();
}

const ScriptLine* ScriptDisplay::FirstUnreachedLine() const {
  // reached_ is read once, so the bounds check and the index use the same value while the script
  // thread moves it.
  const size_t reached = reached_;
  return reached < lines_.size() ? &lines_[reached] : nullptr;
}

bool ScriptDisplay::WaitUntilDone() {
  // Blocks while state_ is 0; true only for 1 (every line done), false for 2 (failed).
  state_.wait(0);
  return state_ == 1;
}

void ScriptDisplay::SetState(int state) {
  state_ = state;
  state_.notify_all();
}

void ScriptDisplay::Fail(const std::string& message) {
  // The state is set before options_.fail, which by default never returns, so waiters are woken
  // first.
  SetState(2);
  options_.fail(message);
}

void ScriptDisplay::Run() {
  // This thread registers its own anchor block and queue, released at the end of Run.
  pm::HAB hab = pm::WinInitialize(0);
  pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  bool ok = true;
  for (const ScriptLine& line : lines_) {
    // Stop is noticed only between lines; a line in its wait ends through Cancel instead.
    if (stop_) break;
    std::string error;
    if (!Execute(line, &error)) {
      // Example: "s.txt:4: click 12: control 12 is not a button".
      Fail(options_.name + ":" + std::to_string(line.number) + ": " + line.text + ": " + error);
      ok = false;
      break;
    }
  }
  if (ok) {
    // The state is set to 1 before Watch, so WaitUntilDone returns as soon as the lines are done
    // while watching goes on.
    SetState(1);
    Watch();
  }
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
}

void ScriptDisplay::Watch() {
  // A window that waits for the user for a whole time-out after the script's end would wait
  // forever. It waits while it stays on top and its thread stays in the same idle spell.
  pm::HWND waiting = pm::NULLHANDLE;
  uint64_t waitingSpell = 0;
  Clock::time_point since;
  while (!stop_) {
    // The change count is read before looking, so a change that comes after the look still wakes
    // WaitForChange.
    uint64_t seen = watch_.changes();
    pm::HWND top = TopWindow();
    uint64_t spell = 0;
    if (top != pm::NULLHANDLE && pm::IsWindowThreadIdle(top, &spell)) {
      // A new window or a new idle spell restarts the clock. Example: with a 5 s time-out, the
      // same window idle in the same spell for 5 s fails.
      if (top != waiting || spell != waitingSpell) {
        waiting = top;
        waitingSpell = spell;
        since = Clock::now();
      } else if (Clock::now() - since >= options_.timeout) {
        pm::WindowInfo info;
        pm::QueryWindowInfo(top, &info);
        std::string what = info.isMessageBox
                               ? "an unanswered message box \"" + MessageBoxText(top) + "\""
                               : Describe(top);
        Fail(options_.name + ": the script ended while " + what + " waits for the user");
        return;
      }
    } else {
      // A busy thread or an empty screen clears the candidate, so idle time never adds up across
      // busy periods.
      waiting = pm::NULLHANDLE;
    }
    std::optional<Clock::time_point> until;
    // Waits with a deadline only while a window is waiting; otherwise it waits for the next
    // change.
    if (waiting != pm::NULLHANDLE) until = since + options_.timeout;
    watch_.WaitForChange(seen, until);
  }
}

bool ScriptDisplay::Execute(const ScriptLine& line, std::string* error) {
  for (const Verb& verb : kVerbs) {
    if (line.verb != verb.name) continue;
    // A fresh Target for each line, so a control found for an earlier line is never reused.
    Target target;
    if (!WaitForTarget(verb, line, &target, error)) return false;
    return (this->*verb.act)(line, target, error);
  }
  *error = "unknown command";
  return false;
}

bool ScriptDisplay::WaitForTarget(const Verb& verb, const ScriptLine& line, Target* target,
                                  std::string* error) {
  std::string waitingFor;
  std::function<bool()> ready;
  switch (verb.wait) {
    case Verb::Wait::kDialog:
      waitingFor = "dialog " + std::to_string(line.id);
      // These lambdas capture by reference; that holds because WaitUntil runs them only within
      // this call.
      ready = [&] {
        pm::WindowInfo info;
        // The top window must be the dialog itself; a message box with the same id does not count.
        return pm::QueryWindowInfo(target->top, &info) && info.isDialog && !info.isMessageBox &&
               info.id == line.id;
      };
      break;
    case Verb::Wait::kAnyWindow:
      waitingFor = "a window";
      ready = [] { return true; };
      break;
    case Verb::Wait::kTitled:
      waitingFor = line.argument.empty() ? "a window" : "a window \"" + line.argument + "\"";
      ready = [&] {
        pm::WindowInfo info;
        // With no title, any window on top matches.
        return line.argument.empty() ||
               (pm::QueryWindowInfo(target->top, &info) && info.text == line.argument);
      };
      break;
    case Verb::Wait::kButtonLabel:
      waitingFor = "a button \"" + line.argument + "\"";
      ready = [&] {
        // Only direct children of the top window are searched, and the first visible, enabled push
        // button with a matching label is taken.
        for (pm::HWND child : pm::ChildWindows(target->top)) {
          pm::WindowInfo info;
          if (pm::QueryWindowInfo(child, &info) && IsButton(info, pm::BS_PUSHBUTTON) &&
              info.visible && info.enabled && Label(info.text) == line.argument) {
            target->control = child;
            return true;
          }
        }
        return false;
      };
      break;
    case Verb::Wait::kControl:
      waitingFor = "an enabled control " + std::to_string(line.id);
      ready = [&] {
        // The control is searched again below each newly read top window.
        target->control = FindDescendant(target->top, static_cast<pm::ULONG>(line.id));
        return target->control != pm::NULLHANDLE && pm::WinIsWindowEnabled(target->control) &&
               pm::WinIsWindowVisible(target->control);
      };
      break;
  }
  // The top window is up, its thread waits for input, and the verb's own condition holds.
  bool found = watch_.WaitUntil(
      [&] {
        // The top window is re-read on each check, so a window replaced during the wait is
        // noticed.
        target->top = TopWindow();
        return target->top != pm::NULLHANDLE && pm::IsWindowThreadIdle(target->top) && ready();
      },
      Clock::now() + options_.timeout);
  if (!found) {
    *error =
        stop_ ? "stopped"
              : "timed out waiting for " + waitingFor + " (shown: " + Describe(TopWindow()) + ")";
    return false;
  }
  // info is read once, after the wait; only kControl and kButtonLabel waits set control.
  if (target->control != pm::NULLHANDLE) pm::QueryWindowInfo(target->control, &target->info);
  return true;
}

void ScriptDisplay::Reached(const ScriptLine& line) {
  // The index comes from the pointer difference, so line must be an element of lines_. Actions
  // call this only after their checks pass, so a line that fails is never counted as reached.
  reached_ = static_cast<size_t>(&line - lines_.data()) + 1;
  if (options_.transcript) options_.transcript->Log("script " + line.text);
}

bool ScriptDisplay::Expect(const ScriptLine& line, const Target&, std::string*) {
  Reached(line);
  return true;
}

bool ScriptDisplay::Close(const ScriptLine& line, const Target& target, std::string*) {
  Reached(line);
  pm::PostClose(target.top);
  return true;
}

bool ScriptDisplay::Key(const ScriptLine& line, const Target& target, std::string*) {
  Reached(line);
  pm::PostKey(target.top, line.argument == "enter" ? pm::VK_ENTER : pm::VK_ESC);
  return true;
}

bool ScriptDisplay::Answer(const ScriptLine& line, const Target& target, std::string*) {
  Reached(line);
  pm::PostClick(target.control);
  return true;
}

bool ScriptDisplay::Click(const ScriptLine& line, const Target& target, std::string* error) {
  if (target.info.className != pm::WC_BUTTON) {
    *error = "control " + std::to_string(line.id) + " is not a button";
    return false;
  }
  Reached(line);
  pm::PostClick(target.control);
  return true;
}

bool ScriptDisplay::Check(const ScriptLine& line, const Target& target, std::string* error) {
  const pm::WindowInfo& info = target.info;
  // Plain and auto variants are both accepted for each kind.
  bool box = IsButton(info, pm::BS_AUTOCHECKBOX) || IsButton(info, pm::BS_CHECKBOX);
  bool radio = IsButton(info, pm::BS_AUTORADIOBUTTON) || IsButton(info, pm::BS_RADIOBUTTON);
  if (!box && !radio) {
    *error = "control " + std::to_string(line.id) + " is not a check box or radio button";
    return false;
  }
  bool want = line.argument == "1";
  bool checked = pm::WinSendMsg(target.control, pm::BM_QUERYCHECK, 0, 0) != 0;
  // Clearing a checked radio button is refused. Setting one that is already checked, or clearing
  // one that is not checked, posts nothing.
  if (radio && !want && checked) {
    *error = "a radio button is cleared by choosing another one of its group";
    return false;
  }
  Reached(line);
  // A click toggles the state, so it is posted only when the state differs from the one asked for.
  if (want != checked) pm::PostClick(target.control);
  return true;
}

bool ScriptDisplay::Type(const ScriptLine& line, const Target& target, std::string* error) {
  bool readOnly = false;
  if (target.info.className == pm::WC_ENTRYFIELD) {
    readOnly = pm::WinSendMsg(target.control, pm::EM_QUERYREADONLY, 0, 0) != 0;
  } else if (target.info.className == pm::WC_MLE) {
    readOnly = pm::WinSendMsg(target.control, pm::MLM_QUERYREADONLY, 0, 0) != 0;
  } else {
    *error = "control " + std::to_string(line.id) + " takes no typing";
    return false;
  }
  if (readOnly) {
    *error = "control " + std::to_string(line.id) + " is read-only";
    return false;
  }
  Reached(line);
  // Clicking into the field gives it the focus (its owner hears of it) before the text.
  pm::PostFocus(target.control);
  pm::PostText(target.control, line.argument);
  return true;
}

bool ScriptDisplay::Select(const ScriptLine& line, const Target& target, std::string* error) {
  if (target.info.className != pm::WC_COMBOBOX) {
    *error = "control " + std::to_string(line.id) + " is not a combo box";
    return false;
  }
  // The parser allowed only up to nine digits, so stol succeeds and n is not negative. Example:
  // with 3 items, n = 3 fails with "has 3 items".
  long n = std::stol(line.argument);
  long count = pm::LONGFROMMR(pm::WinSendMsg(target.control, pm::LM_QUERYITEMCOUNT, 0, 0));
  if (n >= count) {
    *error = "combo box " + std::to_string(line.id) + " has " + std::to_string(count) + " items";
    return false;
  }
  Reached(line);
  pm::PostSelectItem(target.control, n);
  return true;
}

bool ScriptDisplay::Open(const ScriptLine& line, const Target& target, std::string* error) {
  if (target.info.className != pm::WC_CONTAINER) {
    *error = "control " + std::to_string(line.id) + " is not a container";
    return false;
  }
  pm::SEARCHSTRING search{sizeof(pm::SEARCHSTRING), line.argument.c_str(), pm::FALSE, pm::FALSE, 0};
  void* record =
      pm::PVOIDFROMMR(pm::WinSendMsg(target.control, pm::CM_SEARCHSTRING, pm::MPFROMP(&search),
                                     static_cast<pm::MPARAM>(pm::CMA_FIRST)));
  if (record == nullptr) {
    *error = "container " + std::to_string(line.id) + " has no record \"" + line.argument + "\"";
    return false;
  }
  Reached(line);
  // The record is picked before Enter is posted, so the key acts on that record.
  pm::PostPickRecord(target.control, static_cast<pm::PRECORDCORE>(record));
  pm::PostKey(target.control, pm::VK_ENTER);
  return true;
}

}  // namespace quarix_display
