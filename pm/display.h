// What a display needs from the window-system layer: events to draw or record, a read-only view of
// the window tree, whether a window's thread waits for input, and the font metrics through which
// dialog units become pixels. Displays act on windows only through messages (pm/pm.h), like a user.
#ifndef QUARIX_PM_DISPLAY_H_
#define QUARIX_PM_DISPLAY_H_

#include <string>
#include <vector>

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
  kSliderArm,    // a slider's arm moved: id, value = pixels
  kInvalidated,  // the window needs drawing again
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
// on a window's thread (it may send nothing); it may read the window tree.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnEvent(const Event& event) = 0;
};

// The observer must stay alive until it is removed.
void AddObserver(Observer* observer);
void RemoveObserver(Observer* observer);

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
};

bool QueryWindowInfo(HWND hwnd, WindowInfo* info);
// Children of a window in creation order.
std::vector<HWND> ChildWindows(HWND parent);
// Visible top-level windows (children of the desktop), top of the z-order first.
std::vector<HWND> VisibleTopLevelWindows();
// The window's thread waits for input: blocked in its message loop with nothing queued.
bool IsWindowThreadIdle(HWND hwnd);

// Font metrics of the display's dialog font: x pixels = du * averageCharWidth / 4, y pixels = du *
// charHeight / 8 (rounded). Default 8 and 16 (two pixels per unit).
void SetDialogFontMetrics(LONG averageCharWidth, LONG charHeight);
LONG DialogUnitsToPixelsX(LONG units);
LONG DialogUnitsToPixelsY(LONG units);

}  // namespace pm

#endif  // QUARIX_PM_DISPLAY_H_
