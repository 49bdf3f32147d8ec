// Keyboard navigation of a window as PM's dialog manager does it: the Tab order, arrow keys within
// a group, mnemonics and the first focus of a window. Pure functions over a list of controls; the
// display reads the controls from the layer and carries out the answer through messages.
#ifndef QUARIX_DISPLAY_X11_KEYBOARD_H_
#define QUARIX_DISPLAY_X11_KEYBOARD_H_

#include <string>
#include <vector>

#include "pm/pm.h"

namespace quarix_display::x11 {

enum class ControlKind {
  kPushButton,
  kCheckBox,
  kRadioButton,
  kStatic,
  kEntryField,
  kMle,
  kSlider,
  kComboBox,
  kContainer,
  kOther,  // frame controls, client windows, unknown classes
};

ControlKind KindOf(const std::string& className, pm::ULONG style);

// One control of a window, in the window's creation order (children of a client window follow their
// parent).
struct KeyControl {
  pm::HWND hwnd = 0;
  ControlKind kind = ControlKind::kOther;
  pm::ULONG style = 0;
  std::string text;
  bool visible = true;  // it and its parents
  bool enabled = true;
  bool checked = false;
};

// The control that Tab (backward: Shift+Tab) moves the focus to from current, wrapping around.
// Stops are the visible, enabled controls with WS_TABSTOP that can take the focus; a group of radio
// buttons is one stop, at its checked button when it has one. current 0 (or not a control of the
// list) starts before the first control (backward: after the last). 0 when there is no stop.
pm::HWND NextTabStop(const std::vector<KeyControl>& controls, pm::HWND current, bool backward);

// The control that an arrow key moves the focus to: the next (backward: previous) control of
// current's group (WS_GROUP starts a group) that can take the focus, wrapping within the group;
// current itself when it is alone.
pm::HWND NextInGroup(const std::vector<KeyControl>& controls, pm::HWND current, bool backward);

// What the mnemonic key (lower case) does: a button with that mnemonic is pressed (hwnd, press); a
// static text with DT_MNEMONIC gives the focus to the next control after it that can take it (hwnd,
// !press). hwnd 0: no such control.
struct MnemonicAction {
  pm::HWND hwnd = 0;
  bool press = false;
};
MnemonicAction FindMnemonic(const std::vector<KeyControl>& controls, char key);

// The focus a window gets when it is shown: its enabled default push button when preferDefault is
// set and there is one (message boxes), otherwise the first Tab stop; 0 when there is none.
pm::HWND InitialFocus(const std::vector<KeyControl>& controls, bool preferDefault);

// The control can hold the keyboard focus at all (statics and frame parts cannot).
bool CanTakeFocus(const KeyControl& control);

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_KEYBOARD_H_
