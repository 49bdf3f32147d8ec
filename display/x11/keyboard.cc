/*
 * Computes PM dialog-manager keyboard navigation as pure functions over controls in creation
 * order. GroupAround finds the WS_GROUP span around an index, and StopFor maps a radio button to
 * its group's checked button. NextTabStop builds its list of stops from both, NextInGroup walks
 * one span, and InitialFocus falls back to NextTabStop. Answers are handles, NULLHANDLE when there
 * is none.
 */
#include "display/x11/keyboard.h"

#include "display/x11/text.h"
#include "pm/controls.h"

namespace quarix_display::x11 {
namespace {

using Controls = std::vector<KeyControl>;

int IndexOf(const Controls& controls, pm::HWND hwnd) {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].hwnd == hwnd) return static_cast<int>(i);
  }
  return -1;
}

bool Focusable(const KeyControl& c) { return c.visible && c.enabled && CanTakeFocus(c); }

// First and one-past-last index of the group around index i.
std::pair<int, int> GroupAround(const Controls& controls, int i) {
  // Walks back to the nearest control with WS_GROUP at or before i (or to index 0), and forward to
  // the next one after i. In Page(), index 3 (radio 21) gives {2, 5}.
  int first = i;
  while (first > 0 && !(controls[first].style & pm::WS_GROUP)) --first;
  int end = i + 1;
  while (end < static_cast<int>(controls.size()) && !(controls[end].style & pm::WS_GROUP)) ++end;
  return {first, end};
}

// The stop that stands for control i: a radio button stands for its group's checked radio button
// when that one can take the focus.
int StopFor(const Controls& controls, int i) {
  if (controls[i].kind != ControlKind::kRadioButton) return i;
  auto [first, end] = GroupAround(controls, i);
  for (int k = first; k < end; ++k) {
    if (controls[k].kind == ControlKind::kRadioButton && controls[k].checked &&
        Focusable(controls[k]))
      return k;
  }
  return i;
}

}  // namespace

ControlKind KindOf(const std::string& className, pm::ULONG style) {
  if (className == pm::WC_BUTTON) {
    switch (style & pm::BS_PRIMARYSTYLES) {
      case pm::BS_PUSHBUTTON:
        return ControlKind::kPushButton;
      case pm::BS_CHECKBOX:
      case pm::BS_AUTOCHECKBOX:
        return ControlKind::kCheckBox;
      case pm::BS_RADIOBUTTON:
      case pm::BS_AUTORADIOBUTTON:
        return ControlKind::kRadioButton;
      default:
        return ControlKind::kOther;
    }
  }
  if (className == pm::WC_STATIC) return ControlKind::kStatic;
  if (className == pm::WC_ENTRYFIELD) return ControlKind::kEntryField;
  if (className == pm::WC_MLE) return ControlKind::kMle;
  if (className == pm::WC_SLIDER) return ControlKind::kSlider;
  if (className == pm::WC_COMBOBOX) return ControlKind::kComboBox;
  if (className == pm::WC_CONTAINER) return ControlKind::kContainer;
  return ControlKind::kOther;
}

bool CanTakeFocus(const KeyControl& c) {
  return c.kind != ControlKind::kStatic && c.kind != ControlKind::kOther;
}

pm::HWND NextTabStop(const Controls& controls, pm::HWND current, bool backward) {
  // The stops in order; a radio group appears once, where its stop stands.
  std::vector<int> stops;
  for (int i = 0; i < static_cast<int>(controls.size()); ++i) {
    if (!(controls[i].style & pm::WS_TABSTOP) || !Focusable(controls[i])) continue;
    int stop = StopFor(controls, i);
    bool seen = false;
    // Every radio button of a group maps to one stop, which is added once. A stop lies in its
    // control's span, so stops stays ascending, which the searches below need.
    for (int s : stops) seen = seen || s == stop;
    if (!seen) stops.push_back(stop);
  }
  if (stops.empty()) return pm::NULLHANDLE;
  int at = IndexOf(controls, current);
  int n = static_cast<int>(stops.size());
  if (at < 0) return controls[stops[backward ? n - 1 : 0]].hwnd;
  // The position of the current control among the stops; a control between stops (a radio button of
  // a group, a control without WS_TABSTOP) counts by its place in the creation order.
  if (controls[at].kind == ControlKind::kRadioButton) {
    auto [first, end] = GroupAround(controls, at);
    for (int k = 0; k < n; ++k) {
      // A radio button takes its group's stop as its position, so Tab leaves the group. From 20 in
      // Page(), the stops are indices 1, 3, 5 and 8, at becomes 3, and forward gives 30.
      if (stops[k] >= first && stops[k] < end) at = stops[k];
    }
  }
  if (backward) {
    // Strict comparisons skip the current stop; the wrap returns it when it is the only stop.
    for (int k = n - 1; k >= 0; --k) {
      if (stops[k] < at) return controls[stops[k]].hwnd;
    }
    return controls[stops[n - 1]].hwnd;
  }
  for (int k = 0; k < n; ++k) {
    if (stops[k] > at) return controls[stops[k]].hwnd;
  }
  return controls[stops[0]].hwnd;
}

pm::HWND NextInGroup(const Controls& controls, pm::HWND current, bool backward) {
  int at = IndexOf(controls, current);
  if (at < 0) return pm::NULLHANDLE;
  auto [first, end] = GroupAround(controls, at);
  int size = end - first;
  for (int step = 1; step < size; ++step) {
    // Backward adds size - step so the sum stays non-negative. In Overwrite(), backward from 265:
    // first is 1, size 4, and step 1 gives index 4, handle 267.
    int k = first + ((at - first + (backward ? size - step : step)) % size);
    if (Focusable(controls[k])) return controls[k].hwnd;
  }
  return current;
}

MnemonicAction FindMnemonic(const Controls& controls, char key) {
  if (key == 0) return {};
  for (size_t i = 0; i < controls.size(); ++i) {
    const KeyControl& c = controls[i];
    // The first visible, enabled control in list order with the mnemonic wins. A static without
    // DT_MNEMONIC, or with nothing focusable after it, lets the search go on.
    if (!c.visible || !c.enabled || MnemonicOf(c.text) != key) continue;
    switch (c.kind) {
      case ControlKind::kPushButton:
      case ControlKind::kCheckBox:
      case ControlKind::kRadioButton:
        return {c.hwnd, true};
      case ControlKind::kStatic:
        if (!(c.style & pm::DT_MNEMONIC)) break;
        for (size_t k = i + 1; k < controls.size(); ++k) {
          // The target need not have WS_TABSTOP: in Page(), 'd' focuses entry 11.
          if (Focusable(controls[k])) return {controls[k].hwnd, false};
        }
        break;
      default:
        break;
    }
  }
  return {};
}

pm::HWND InitialFocus(const Controls& controls, bool preferDefault) {
  if (preferDefault) {
    for (const KeyControl& c : controls) {
      // Only a visible, enabled push button with BS_DEFAULT qualifies; otherwise the first stop,
      // as if Tab were pressed from nowhere.
      if (c.kind == ControlKind::kPushButton && (c.style & pm::BS_DEFAULT) && Focusable(c))
        return c.hwnd;
    }
  }
  return NextTabStop(controls, pm::NULLHANDLE, false);
}

}  // namespace quarix_display::x11
