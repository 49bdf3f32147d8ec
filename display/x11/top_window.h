// One visible top-level window of the layer (a frame, dialog or message box) as a borderless X
// window of the same size, with its frame, title bar and controls drawn the way the layer lays them
// out. Display thread only.
//
// It is also the dialog manager of the keyboard: Tab and Shift+Tab, the arrow keys within a group,
// Space on a button, mnemonics, and Enter and Esc, which go to the focused control as WM_CHAR so
// that the layer decides what they do (the default button, DID_CANCEL); a focused push button takes
// Enter itself, as in PM, where the focused push button carries the default emphasis.
#ifndef QUARIX_DISPLAY_X11_TOP_WINDOW_H_
#define QUARIX_DISPLAY_X11_TOP_WINDOW_H_

#include <FL/Fl_Double_Window.H>

#include <cstdint>
#include <vector>

#include "display/x11/keyboard.h"
#include "display/x11/mirror.h"

namespace quarix_display::x11 {

class X11Display;

class TopWindow : public Fl_Double_Window {
 public:
  // frame: the window itself, x and y on the X screen.
  TopWindow(X11Display* display, const Node& frame);

  // The layer's state of the window (front: top of the z-order) and of its descendants in creation
  // order; layerFocus is the layer's focus window.
  void Update(const Node& frame, const std::vector<Node>& tree, bool front, pm::HWND layerFocus);

  pm::HWND hwnd() const { return frame_.info.hwnd; }
  const Node& frame() const { return frame_; }
  X11Display* display() const { return display_; }
  // Drawn as the active window (title bar colours).
  bool Active() const { return front_ && frame_.info.enabled; }
  // Takes mouse and keyboard input: false while a modal dialog it owns runs.
  bool TakesInput() const { return frame_.info.enabled; }
  // The control that has the keyboard focus (0: none of this window's).
  pm::HWND focus() const { return focus_; }
  // The user gives a control the focus / presses a button.
  void Focus(pm::HWND hwnd);
  void Press(pm::HWND hwnd);
  // The dialog manager's keys (FLTK key code and state); true when used.
  bool HandleKey(int key, int state, const char* text);
  // Moving by the title bar: the window follows the pointer; the layer hears of the new position at
  // the end.
  void BeginMove();
  void ContinueDrag();  // follows the pointer while moving or sizing
  void EndMove();
  bool Moving() const { return drag_ != kNone; }
  // Maximizes a frame, or restores it to where it was before.
  void ToggleMaximize();
  void Minimize();

  int handle(int event) override;
  void draw() override;

 private:
  enum Drag { kNone, kMove, kSize };
  std::vector<KeyControl> KeyControls() const;
  const Node* Find(pm::HWND hwnd) const;
  Mirror* MirrorOf(pm::HWND hwnd) const;
  void Rebuild(const std::vector<Node>& tree);
  void ApplyGeometry();
  void TakeInputFocus();
  // The instance name of the X window's WM_CLASS tells the layer's windows apart, which all bear
  // the caption as their title: "dialog-330" for dialog 330, "message-box", else "frame". The
  // class is "Quarix".
  void NameXWindow();
  int BorderWidth() const;
  int EdgesAt(int x, int y) const;  // which sizing edges a point is on (bit mask)

  X11Display* display_;
  Node frame_;
  std::vector<Node> tree_;
  std::vector<Mirror*> mirrors_;  // widgets of this window, which owns them
  bool front_ = false;
  bool iconized_ = false;
  bool wantInputFocus_ = false;
  bool wantInitialFocus_ = false;  // in front without a focus: the dialog manager gives one
  pm::HWND focus_ = 0;
  pm::HWND lastFocus_ = 0;
  pm::HWND intendedFocus_ = 0;  // asked for, the layer not yet told
  uint64_t focusSeq_ = 0;
  // Moving and sizing.
  Drag drag_ = kNone;
  int edges_ = 0;
  int startRootX_ = 0, startRootY_ = 0;
  int startX_ = 0, startY_ = 0, startW_ = 0, startH_ = 0;
  // Where a maximized frame returns to (layer coordinates).
  bool haveRestore_ = false;
  pm::LONG restoreX_ = 0, restoreY_ = 0, restoreCx_ = 0, restoreCy_ = 0;
};

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_TOP_WINDOW_H_
