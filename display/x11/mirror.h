// The x11 display's picture of the layer's windows: a Node is one window as read from the layer, a
// Mirror the FLTK widget that draws it and turns the user's input on it into actions. Display
// thread only.
#ifndef QUARIX_DISPLAY_X11_MIRROR_H_
#define QUARIX_DISPLAY_X11_MIRROR_H_

#include <FL/Fl_Widget.H>

#include "display/x11/keyboard.h"
#include "display/x11/text.h"
#include "pm/display.h"

namespace quarix_display::x11 {

class TopWindow;

struct Node {
  pm::WindowInfo info;
  pm::ControlView view;
  ControlKind kind = ControlKind::kOther;
  int x = 0, y = 0, w = 0, h = 0;  // in its top-level window, origin top left
  bool visible = true;             // it and all its parents
  FontSpec font;                   // its own font, else its parent's
  bool operator==(const Node&) const = default;
};

class Mirror {
 public:
  Mirror(TopWindow* top, const Node& node) : top_(top), node_(node) {}
  virtual ~Mirror() = default;
  virtual Fl_Widget* widget() = 0;
  // Takes the window's new state: moves, shows or hides and redraws the widget when it changed.
  void Update(const Node& node);
  pm::HWND hwnd() const { return node_.info.hwnd; }
  const Node& node() const { return node_; }
  // The widget takes FLTK's keyboard focus itself (it edits or scrolls text); other controls leave
  // the keys to their top-level window.
  virtual bool TakesKeyboard() const { return false; }

 protected:
  // The node has changed; node_ is the new state.
  virtual void Changed(const Node& old) {}
  // The user may act on this control now.
  bool Usable() const;

  TopWindow* top_;
  Node node_;
};

// The widget for a window of the tree (never null: unknown classes get a plain one). The caller
// adds it to the top-level window, which owns it.
Mirror* MakeMirror(TopWindow* top, const Node& node);
Mirror* MakeButton(TopWindow* top, const Node& node);
Mirror* MakeStatic(TopWindow* top, const Node& node);
Mirror* MakeSlider(TopWindow* top, const Node& node);
Mirror* MakeEntryField(TopWindow* top, const Node& node);
Mirror* MakeMle(TopWindow* top, const Node& node);
Mirror* MakeComboBox(TopWindow* top, const Node& node);
Mirror* MakeContainer(TopWindow* top, const Node& node);
Mirror* MakeTitleBar(TopWindow* top, const Node& node);
Mirror* MakePlain(TopWindow* top, const Node& node);

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_MIRROR_H_
