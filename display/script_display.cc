#include "display/script_display.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"

namespace quarix_display {
namespace {

using Clock = std::chrono::steady_clock;

pm::HWND TopWindow() {
  std::vector<pm::HWND> top = pm::VisibleTopLevelWindows();
  return top.empty() ? pm::NULLHANDLE : top.front();
}

// A control with this id anywhere below the window.
pm::HWND FindDescendant(pm::HWND parent, pm::ULONG id) {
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
    if (pm::QueryWindowInfo(child, &info) && info.className == pm::WC_STATIC) return info.text;
  }
  return {};
}

std::string Label(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '~') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsButton(const pm::WindowInfo& info, pm::ULONG kind) {
  return info.className == pm::WC_BUTTON && (info.style & pm::BS_PRIMARYSTYLES) == kind;
}

}  // namespace

ScriptDisplay::ScriptDisplay(std::vector<ScriptLine> lines, Options options)
    : lines_(std::move(lines)), options_(std::move(options)) {
  if (!options_.fail) {
    // Other threads may be blocked for good: the process ends at once, without waiting for them,
    // through the program's way of ending.
    options_.fail = [end = options_.endProcess](const std::string& message) {
      std::fprintf(stderr, "quarix: %s\n", message.c_str());
      std::fflush(nullptr);
      if (end != nullptr) end(1);
      std::abort();
    };
  }
}

ScriptDisplay::~ScriptDisplay() { Stop(); }

void ScriptDisplay::Start() {
  thread_ = std::thread([this] { Run(); });
}

void ScriptDisplay::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

const ScriptLine* ScriptDisplay::FirstUnreachedLine() const {
  const size_t reached = reached_;
  return reached < lines_.size() ? &lines_[reached] : nullptr;
}

bool ScriptDisplay::WaitUntilDone() {
  while (state_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return state_ == 1;
}

void ScriptDisplay::Fail(const std::string& message) {
  state_ = 2;
  options_.fail(message);
}

void ScriptDisplay::Run() {
  pm::HAB hab = pm::WinInitialize(0);
  pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  bool ok = true;
  for (const ScriptLine& line : lines_) {
    if (stop_) break;
    std::string error;
    if (!Execute(line, &error)) {
      Fail(options_.name + ":" + std::to_string(line.number) + ": " + line.text + ": " + error);
      ok = false;
      break;
    }
  }
  if (ok) state_ = 1;
  // Watch: a window that waits for the user for a whole time-out after the script's end would wait
  // forever.
  pm::HWND waiting = pm::NULLHANDLE;
  Clock::time_point since;
  while (ok && !stop_) {
    pm::HWND top = TopWindow();
    if (top != pm::NULLHANDLE && pm::IsWindowThreadIdle(top)) {
      if (top != waiting) {
        waiting = top;
        since = Clock::now();
      } else if (Clock::now() - since >= options_.timeout) {
        pm::WindowInfo info;
        pm::QueryWindowInfo(top, &info);
        std::string what = info.isMessageBox
                               ? "an unanswered message box \"" + MessageBoxText(top) + "\""
                               : Describe(top);
        Fail(options_.name + ": the script ended while " + what + " waits for the user");
        break;
      }
    } else {
      waiting = pm::NULLHANDLE;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
}

bool ScriptDisplay::Execute(const ScriptLine& line, std::string* error) {
  const std::string& verb = line.verb;
  Clock::time_point deadline = Clock::now() + options_.timeout;
  std::string waitingFor;
  pm::HWND top = pm::NULLHANDLE, control = pm::NULLHANDLE;
  // Waits until the top window is idle and `ready` accepts it.
  auto waitFor = [&](auto ready) {
    for (;;) {
      if (stop_) {
        *error = "stopped";
        return false;
      }
      top = TopWindow();
      if (top != pm::NULLHANDLE && pm::IsWindowThreadIdle(top) && ready()) return true;
      if (Clock::now() >= deadline) {
        *error = "timed out waiting for " + waitingFor + " (shown: " + Describe(top) + ")";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  auto controlReady = [&] {
    control = FindDescendant(top, static_cast<pm::ULONG>(line.id));
    return control != pm::NULLHANDLE && pm::WinIsWindowEnabled(control) &&
           pm::WinIsWindowVisible(control);
  };
  // Called just before the line's action: from here on the line counts as reached.
  auto log = [&] {
    reached_ = static_cast<size_t>(&line - lines_.data()) + 1;
    if (options_.transcript) options_.transcript->Log("script " + line.text);
  };

  if (verb == "expect") {
    waitingFor = "dialog " + std::to_string(line.id);
    if (!waitFor([&] {
          pm::WindowInfo info;
          return pm::QueryWindowInfo(top, &info) && info.isDialog && !info.isMessageBox &&
                 info.id == line.id;
        })) {
      return false;
    }
    log();
    return true;
  }
  if (verb == "close" || verb == "key") {
    const std::string& title = verb == "close" ? line.argument : std::string();
    waitingFor = title.empty() ? "a window" : "a window \"" + title + "\"";
    if (!waitFor([&] {
          pm::WindowInfo info;
          return title.empty() || (pm::QueryWindowInfo(top, &info) && info.text == title);
        })) {
      return false;
    }
    log();
    if (verb == "close") {
      pm::WinPostMsg(top, pm::WM_CLOSE, 0, 0);
    } else {
      pm::USHORT vk = line.argument == "enter" ? pm::VK_ENTER : pm::VK_ESC;
      pm::WinSendMsg(top, pm::WM_CHAR, pm::MPFROMSHORT(pm::KC_VIRTUALKEY), pm::MPFROM2SHORT(0, vk));
    }
    return true;
  }
  if (verb == "answer") {
    waitingFor = "a button \"" + line.argument + "\"";
    if (!waitFor([&] {
          for (pm::HWND child : pm::ChildWindows(top)) {
            pm::WindowInfo info;
            if (pm::QueryWindowInfo(child, &info) && IsButton(info, pm::BS_PUSHBUTTON) &&
                info.visible && info.enabled && Label(info.text) == line.argument) {
              control = child;
              return true;
            }
          }
          return false;
        })) {
      return false;
    }
    log();
    pm::WinSendMsg(control, pm::BM_CLICK, 0, 0);
    return true;
  }

  waitingFor = "an enabled control " + std::to_string(line.id);
  if (!waitFor(controlReady)) return false;
  pm::WindowInfo info;
  pm::QueryWindowInfo(control, &info);
  if (verb == "click") {
    if (info.className != pm::WC_BUTTON) {
      *error = "control " + std::to_string(line.id) + " is not a button";
      return false;
    }
    log();
    pm::WinSendMsg(control, pm::BM_CLICK, 0, 0);
    return true;
  }
  if (verb == "check") {
    bool box = IsButton(info, pm::BS_AUTOCHECKBOX) || IsButton(info, pm::BS_CHECKBOX);
    bool radio = IsButton(info, pm::BS_AUTORADIOBUTTON) || IsButton(info, pm::BS_RADIOBUTTON);
    if (!box && !radio) {
      *error = "control " + std::to_string(line.id) + " is not a check box or radio button";
      return false;
    }
    bool want = line.argument == "1";
    bool checked = pm::WinSendMsg(control, pm::BM_QUERYCHECK, 0, 0) != 0;
    if (radio && !want && checked) {
      *error = "a radio button is cleared by choosing another one of its group";
      return false;
    }
    log();
    if (want != checked) pm::WinSendMsg(control, pm::BM_CLICK, 0, 0);
    return true;
  }
  if (verb == "type") {
    bool readOnly = false;
    if (info.className == pm::WC_ENTRYFIELD) {
      readOnly = pm::WinSendMsg(control, pm::EM_QUERYREADONLY, 0, 0) != 0;
    } else if (info.className == pm::WC_MLE) {
      readOnly = pm::WinSendMsg(control, pm::MLM_QUERYREADONLY, 0, 0) != 0;
    } else {
      *error = "control " + std::to_string(line.id) + " takes no typing";
      return false;
    }
    if (readOnly) {
      *error = "control " + std::to_string(line.id) + " is read-only";
      return false;
    }
    log();
    // Clicking into the field gives it the focus (its owner hears of it) before the text.
    pm::WinSetFocus(pm::HWND_DESKTOP, control);
    pm::WinSetWindowText(control, line.argument.c_str());
    return true;
  }
  if (verb == "select") {
    if (info.className != pm::WC_COMBOBOX) {
      *error = "control " + std::to_string(line.id) + " is not a combo box";
      return false;
    }
    long n = std::stol(line.argument);
    long count = pm::LONGFROMMR(pm::WinSendMsg(control, pm::LM_QUERYITEMCOUNT, 0, 0));
    if (n >= count) {
      *error = "combo box " + std::to_string(line.id) + " has " + std::to_string(count) + " items";
      return false;
    }
    log();
    pm::WinSendMsg(control, pm::LM_SELECTITEM, pm::MPFROMSHORT(static_cast<pm::USHORT>(n)),
                   pm::MPFROMSHORT(pm::TRUE));
    return true;
  }
  if (verb == "open") {
    if (info.className != pm::WC_CONTAINER) {
      *error = "control " + std::to_string(line.id) + " is not a container";
      return false;
    }
    pm::SEARCHSTRING search{sizeof(pm::SEARCHSTRING), line.argument.c_str(), pm::FALSE, pm::FALSE,
                            0};
    void* record =
        pm::PVOIDFROMMR(pm::WinSendMsg(control, pm::CM_SEARCHSTRING, pm::MPFROMP(&search),
                                       static_cast<pm::MPARAM>(pm::CMA_FIRST)));
    if (record == nullptr) {
      *error = "container " + std::to_string(line.id) + " has no record \"" + line.argument + "\"";
      return false;
    }
    log();
    pm::WinSendMsg(control, pm::CM_SETRECORDEMPHASIS, pm::MPFROMP(record),
                   pm::MPFROM2SHORT(pm::TRUE, pm::CRA_CURSORED | pm::CRA_SELECTED));
    pm::WinSendMsg(control, pm::WM_CHAR, pm::MPFROMSHORT(pm::KC_VIRTUALKEY),
                   pm::MPFROM2SHORT(0, pm::VK_ENTER));
    return true;
  }
  *error = "unknown command";
  return false;
}

}  // namespace quarix_display
