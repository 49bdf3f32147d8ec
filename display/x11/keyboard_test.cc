// Keyboard navigation as PM's dialog manager does it: Tab stops, radio groups, arrow keys within a
// group, mnemonics and the first focus.
#include "display/x11/keyboard.h"

#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"

namespace quarix_display::x11 {
namespace {

using pm::WS_GROUP;
using pm::WS_TABSTOP;

KeyControl Make(pm::HWND hwnd, ControlKind kind, pm::ULONG style, const char* text = "",
                bool checked = false) {
  KeyControl c;
  c.hwnd = hwnd;
  c.kind = kind;
  c.style = style;
  c.text = text;
  c.checked = checked;
  return c;
}

// Dialog 269's controls: four push buttons in one group, then a text.
std::vector<KeyControl> Overwrite() {
  return {
      Make(1, ControlKind::kOther, 0),  // the title bar
      Make(265, ControlKind::kPushButton, WS_TABSTOP | WS_GROUP | pm::BS_DEFAULT, "~Yes"),
      Make(266, ControlKind::kPushButton, WS_TABSTOP, "~No"),
      Make(268, ControlKind::kPushButton, WS_TABSTOP, "~All"),
      Make(267, ControlKind::kPushButton, WS_TABSTOP, "~Cancel"),
      Make(270, ControlKind::kStatic, WS_GROUP, "File x is newer"),
  };
}

// A page: an entry field, a radio group (the second checked), a check box, a disabled button, a
// hidden button and a text with a mnemonic before the entry.
std::vector<KeyControl> Page() {
  std::vector<KeyControl> c = {
      Make(10, ControlKind::kStatic, WS_GROUP | pm::DT_MNEMONIC, "~Directory:"),
      Make(11, ControlKind::kEntryField, WS_TABSTOP | WS_GROUP),
      Make(20, ControlKind::kRadioButton, WS_TABSTOP | WS_GROUP, "~Express"),
      Make(21, ControlKind::kRadioButton, 0, "C~ustom", true),
      Make(22, ControlKind::kRadioButton, 0, "~Other"),
      Make(30, ControlKind::kCheckBox, WS_TABSTOP | WS_GROUP, "I ~agree"),
      Make(40, ControlKind::kPushButton, WS_TABSTOP | WS_GROUP, "~Back"),
      Make(41, ControlKind::kPushButton, WS_TABSTOP, "~Hidden"),
      Make(42, ControlKind::kPushButton, WS_TABSTOP | pm::BS_DEFAULT, "~Next"),
  };
  c[6].enabled = false;
  c[7].visible = false;
  return c;
}

TEST(KeyboardTest, TabOrder) {
  struct Case {
    std::vector<KeyControl> controls;
    pm::HWND from;
    bool backward;
    pm::HWND expected;
  } cases[] = {
      {Overwrite(), 0, false, 265},    // from nowhere: the first stop
      {Overwrite(), 0, true, 267},     // backward from nowhere: the last
      {Overwrite(), 265, false, 266},  // buttons of one group are stops each
      {Overwrite(), 267, false, 265},  // wraps around
      {Overwrite(), 265, true, 267},
      {Overwrite(), 270, false, 265},  // from a control that is no stop
      {Page(), 11, false, 21},         // into a radio group: its checked button
      {Page(), 20, false, 30},         // out of the group from any of its buttons
      {Page(), 22, true, 11},
      {Page(), 30, false, 42},  // disabled and hidden buttons are skipped
      {Page(), 42, false, 11},
      {Page(), 30, true, 21},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTabStop(c.controls, c.from, c.backward), c.expected)
        << "from " << c.from << (c.backward ? " backward" : "");
  }
  EXPECT_EQ(NextTabStop({Make(5, ControlKind::kStatic, WS_TABSTOP)}, 0, false), 0u);
}

TEST(KeyboardTest, ArrowsStayInTheGroup) {
  struct Case {
    std::vector<KeyControl> controls;
    pm::HWND from;
    bool backward;
    pm::HWND expected;
  } cases[] = {
      {Overwrite(), 265, false, 266}, {Overwrite(), 267, false, 265},
      {Overwrite(), 265, true, 267},  {Page(), 22, false, 20},
      {Page(), 20, true, 22},         {Page(), 30, false, 30},  // alone in its group
      {Page(), 40, false, 42},                                  // the hidden button is passed over
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextInGroup(c.controls, c.from, c.backward), c.expected) << "from " << c.from;
  }
}

TEST(KeyboardTest, Mnemonics) {
  struct Case {
    std::vector<KeyControl> controls;
    char key;
    pm::HWND hwnd;
    bool press;
  } cases[] = {
      {Overwrite(), 'y', 265, true}, {Overwrite(), 'c', 267, true}, {Overwrite(), 'z', 0, false},
      {Page(), 'd', 11, false},  // a text's mnemonic focuses the control after it
      {Page(), 'u', 21, true},   // a mnemonic inside the label
      {Page(), 'a', 30, true},       {Page(), 'b', 0, false},  // disabled
      {Page(), 'h', 0, false},                                 // hidden
  };
  for (const Case& c : cases) {
    MnemonicAction a = FindMnemonic(c.controls, c.key);
    EXPECT_EQ(a.hwnd, c.hwnd) << c.key;
    if (c.hwnd != 0) {
      EXPECT_EQ(a.press, c.press) << c.key;
    }
  }
}

TEST(KeyboardTest, InitialFocus) {
  EXPECT_EQ(InitialFocus(Overwrite(), false), 265u);
  EXPECT_EQ(InitialFocus(Page(), false), 11u);
  EXPECT_EQ(InitialFocus(Page(), true), 42u);  // a message box starts on its default button
  std::vector<KeyControl> noDefault = {Make(1, ControlKind::kPushButton, WS_TABSTOP, "~OK")};
  EXPECT_EQ(InitialFocus(noDefault, true), 1u);
}

TEST(KeyboardTest, KindsOfClasses) {
  struct Case {
    pm::PCSZ className;
    pm::ULONG style;
    ControlKind kind;
  } cases[] = {
      {pm::WC_BUTTON, pm::BS_PUSHBUTTON | pm::BS_DEFAULT, ControlKind::kPushButton},
      {pm::WC_BUTTON, pm::BS_AUTOCHECKBOX, ControlKind::kCheckBox},
      {pm::WC_BUTTON, pm::BS_RADIOBUTTON, ControlKind::kRadioButton},
      {pm::WC_STATIC, pm::SS_GROUPBOX, ControlKind::kStatic},
      {pm::WC_ENTRYFIELD, 0, ControlKind::kEntryField},
      {pm::WC_MLE, pm::MLS_READONLY, ControlKind::kMle},
      {pm::WC_SLIDER, 0, ControlKind::kSlider},
      {pm::WC_COMBOBOX, pm::CBS_DROPDOWNLIST, ControlKind::kComboBox},
      {pm::WC_CONTAINER, 0, ControlKind::kContainer},
      {pm::WC_TITLEBAR, 0, ControlKind::kOther},
      {"VIEW", 0, ControlKind::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.className, c.style), c.kind) << c.className;
}

}  // namespace
}  // namespace quarix_display::x11
