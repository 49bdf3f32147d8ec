// The x11 display: real windows drawn with FLTK.
//
// Threads. One display thread owns every FLTK and X call: it opens the X display, measures the
// dialog font, mirrors the layer's visible top-level windows (display/x11/top_window.h) and runs
// FLTK's event loop. The layer's events arrive on the windows' threads (OnEvent), which only ask
// the display thread to look again (Fl::awake) and never wait for it; since a window thread reports
// each time it has handled its messages (kIdle), no change goes unseen. The display reads the
// windows through the layer's read-only queries, and the user's input goes to the layer as a
// keyboard's and a mouse's does (pm/input.h), queued for the window's thread, so the display thread
// never waits for a window's thread and never calls installer code.
#ifndef QUARIX_DISPLAY_X11_X11_DISPLAY_H_
#define QUARIX_DISPLAY_X11_X11_DISPLAY_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "pm/controls.h"
#include "pm/display.h"
#include "pm/input.h"

namespace quarix_display::x11 {

class TopWindow;

class X11Display : public pm::Observer {
 public:
  // Starts the display thread on the X display `name` (null: $DISPLAY) and waits until it has set
  // the layer's font metrics and screen size (the display, which lives until the process ends) or
  // failed (null, with the reason).
  static X11Display* Start(const char* name, std::string* error);

  void OnEvent(const pm::Event& event) override;

  // The user's actions, from the display thread; each returns the id of its (last) input.
  uint64_t Focus(pm::HWND hwnd);
  uint64_t Press(pm::HWND button);                    // focus, then BM_CLICK
  uint64_t Key(pm::HWND target, pm::USHORT vk);       // WM_CHAR with a virtual key
  uint64_t SetText(pm::HWND hwnd, std::string text);  // WinSetWindowText
  uint64_t SelectItem(pm::HWND combo, pm::LONG index);
  // Cursors and selects the record; enter: then Enter on it (CN_ENTER).
  uint64_t CursorRecord(pm::HWND container, pm::PRECORDCORE record, bool enter);
  uint64_t SetSliderArm(pm::HWND slider, pm::LONG pixels);
  uint64_t Close(pm::HWND frame);  // WM_CLOSE, as the title bar's Close does
  uint64_t Place(pm::HWND frame, pm::LONG x, pm::LONG y, pm::LONG cx, pm::LONG cy,
                 pm::ULONG flags);  // WinSetWindowPos
  bool Done(uint64_t seq) { return pm::InputDone(seq); }

  // A menu of the display is open: FLTK runs a nested loop in a widget's handler, so the windows
  // must not be rebuilt until it closes.
  void BeginPopup() { ++popups_; }
  void EndPopup();

  // The screen height in pixels: the layer counts y from the bottom, X from the top.
  int ScreenHeight() const { return screenHeight_; }

 private:
  X11Display() = default;
  void Run();
  void Sync();
  void RequestSync();
  // Ends the display thread's loop, which closes the windows, and joins it; at the process's end.
  void Stop();

  std::thread thread_;  // the display thread; lives, like the display, until the process ends
  std::atomic<bool> syncRequested_{false};
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable finishedCv_;
  bool finished_ = false;  // the display thread is done with FLTK and X
  int popups_ = 0;
  int screenHeight_ = 0;
  std::map<pm::HWND, TopWindow*> windows_;
};

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_X11_DISPLAY_H_
