// What a display needs from the window-system layer: events to draw or record, a read-only view of
// the window tree, whether a window's thread waits for input, a way to wait for a condition on the
// windows, and the font metrics through which dialog units become pixels. Displays act on windows
// only through the user's input (pm/input.h).
#ifndef QUARIX_PM_DISPLAY_H_
#define QUARIX_PM_DISPLAY_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/pm.h"

namespace pm {

enum class EventKind {
  kDialogShown,      // a dialog's modal loop started: id, text = title
  kDialogDismissed,  // id, value = result
  kMessageBox,       // a message box is shown: text, caption (the title shown)
  kMessageBoxEnded,  // value = the MBID_* result
  kTextSet,          // a window's text was set: id, text
  kEnabled,          // WinEnableWindow: id, value = 1 enabled / 0 disabled
  kWindowShown,      // a top-level window became visible: id, text
  kWindowDestroyed,
  kSliderArm,     // a slider's arm moved: id, value = pixels
  kFocusChanged,  // WinSetFocus gave a window the keyboard focus: id
  kInvalidated,   // the window needs drawing again
  // A window thread has handled everything queued to it and waits for input again (hwnd 0). Every
  // change a window thread makes is followed by this event of that thread.
  kIdle,
};

struct Event {
  EventKind kind = EventKind::kInvalidated;
  HWND hwnd = 0;
  ULONG id = 0;
  std::string text;
  std::string caption;
  LONG value = 0;
};

// Receives events on the thread that caused them, outside the layer's lock. OnEvent must not block
// on a window's thread (it may send nothing) nor wait for a thread that removes an observer; it may
// read the window tree.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnEvent(const Event& event) = 0;
};

// The observer must stay alive until it is removed. RemoveObserver returns once no other thread is
// inside the observer's OnEvent, so the observer may be destroyed right after it.
void AddObserver(Observer* observer);
void RemoveObserver(Observer* observer);

// Waits on another thread's behalf for a condition on the windows, without polling: it is woken by
// every event (kIdle among them), so a condition made of the queries below is looked at again after
// every change that can make it hold. Observes the layer for its whole life.
class WindowWatch : public Observer {
 public:
  using Clock = std::chrono::steady_clock;

  WindowWatch();
  ~WindowWatch() override;
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // A number that changes with every event; read it before looking at the windows, then wait with
  // it, so that no change between the look and the wait is missed.
  uint64_t changes();
  // Returns once the count differs from `seen` (true), or at the deadline or on Cancel (false).
  // Without a deadline it waits for a change or Cancel only.
  bool WaitForChange(uint64_t seen, std::optional<Clock::time_point> deadline);
  // Looks at `ready` now and after each change until it holds (true); false when the deadline has
  // passed with `ready` still false, or on Cancel. `ready` runs on the calling thread.
  bool WaitUntil(const std::function<bool()>& ready, Clock::time_point deadline);
  // Ends every wait, present and future, with false. Any thread.
  void Cancel();
  bool cancelled();

  void OnEvent(const Event& event) override;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  uint64_t changes_ = 0;
  bool cancelled_ = false;
};

// A copy of one window's state.
struct WindowInfo {
  HWND hwnd = 0;
  HWND parent = 0;
  HWND owner = 0;
  ULONG id = 0;
  std::string className;
  std::string text;
  std::string font;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  bool visible = false;  // its own visibility flag
  bool enabled = true;
  bool isDialog = false;  // a dialog or a message box
  bool isMessageBox = false;
  bool inModalLoop = false;  // its modal loop runs
  HPOINTER icon = 0;
  ULONG frameFlags = 0;       // FCF_* of a frame, a dialog or a message box
  ULONG messageBoxStyle = 0;  // MB_* of a message box
  bool maximized = false;     // a maximized frame
  bool operator==(const WindowInfo&) const = default;
};

bool QueryWindowInfo(HWND hwnd, WindowInfo* info);
// Children of a window in creation order.
std::vector<HWND> ChildWindows(HWND parent);
// Visible top-level windows (children of the desktop), top of the z-order first.
std::vector<HWND> VisibleTopLevelWindows();
// The window's thread waits for input: blocked in its message loop with nothing queued. With
// `spell`, also the number of the thread's present idle spell, which grows each time the thread
// takes up a message: the same number on two looks means the thread handled nothing in between.
bool IsWindowThreadIdle(HWND hwnd, uint64_t* spell = nullptr);

// What a control shows, copied from the control's own state: a display draws from it without
// sending the control a message. Each control fills only its own fields.
struct ContainerColumnView {
  std::string title;
  ULONG flData = 0;   // CFA_* of the column's data
  ULONG flTitle = 0;  // CFA_* of its title
  ULONG cxWidth = 0;  // 0: as wide as the widest value
  bool operator==(const ContainerColumnView&) const = default;
};
struct ContainerRecordView {
  // Names the record in CM_SETRECORDEMPHASIS; a display never reads through it.
  PRECORDCORE record = nullptr;
  ULONG attr = 0;                  // CRA_*
  std::vector<std::string> texts;  // one per column: a string or number column's text
  std::vector<HPOINTER> icons;     // one per column: a CFA_BITMAPORICON column's icon
  bool operator==(const ContainerRecordView&) const = default;
};
struct ControlView {
  USHORT check = 0;       // buttons: 1 checked
  bool hilite = false;    // buttons: drawn pressed
  bool readOnly = false;  // entry field, multi-line edit control
  bool wordWrap = false;  // multi-line edit control
  LONG textLimit = 0;     // entry field: characters it keeps
  LONG sliderArm = 0;     // slider: arm position in pixels from the shaft's start
  // Statics: the bitmap id (SS_BITMAP) or pointer handle (SS_ICON) shown.
  ULONG staticHandle = 0;
  std::vector<std::string> items;  // combo box: the list
  LONG selected = LIT_NONE;        // combo box: the selected item
  // Container: CV_* | CA_* and the icon size of its view, its columns and records in order.
  ULONG containerAttr = 0;
  LONG iconCx = 0, iconCy = 0;
  std::vector<ContainerColumnView> columns;
  std::vector<ContainerRecordView> records;
  bool operator==(const ControlView&) const = default;
};
// False when the window does not exist. A window that is no control gives the defaults.
// Thread-safe; a control that changes its view reports kInvalidated.
bool QueryControlView(HWND hwnd, ControlView* view);

// Font metrics of the display's dialog font: x pixels = du * averageCharWidth / 4, y pixels = du *
// charHeight / 8 (rounded). Default 8 and 16 (two pixels per unit).
void SetDialogFontMetrics(LONG averageCharWidth, LONG charHeight);
LONG DialogUnitsToPixelsX(LONG units);
LONG DialogUnitsToPixelsY(LONG units);

// The screen size that SV_CXSCREEN and SV_CYSCREEN report from now on, as a display that knows the
// real screen sets it; without it the machine's `screen` setting holds. Values below 1 return to
// the machine's setting.
void SetScreenSize(LONG cx, LONG cy);

}  // namespace pm

#endif  // QUARIX_PM_DISPLAY_H_
