// The mirrors of buttons, statics, sliders, title bars and windows of other classes, and what all
// mirrors share.
#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display/x11/draw.h"
#include "display/x11/mirror.h"
#include "display/x11/top_window.h"
#include "display/x11/x11_display.h"
#include "pm/controls.h"
#include "pm/resources.h"

namespace quarix_display::x11 {

void Mirror::Update(const Node& node) {
  // An equal node returns at once, so rereading an unchanged window redraws nothing.
  if (node == node_) return;
  Node old = node_;
  node_ = node;
  Fl_Widget* w = widget();
  // Position and visibility are compared with the widget's current state rather than with the old
  // node.
  bool moved = node.x != w->x() || node.y != w->y() || node.w != w->w() || node.h != w->h();
  if (moved) w->resize(node.x, node.y, node.w, node.h);
  bool shown = node.visible != (w->visible() != 0);
  if (node.visible && !w->visible()) w->show();
  if (!node.visible && w->visible()) w->hide();
  // Runs after node_ holds the new state and the widget is resized, so a subclass sees both the
  // old and the new node.
  Changed(old);
  // What the widget covered before must be drawn again too.
  if ((moved || shown) && w->window() != nullptr) w->window()->redraw();
  w->redraw();
}

// All three must hold: the control's own enabled flag, visibility through its parents, and whether
// its top-level window takes input now.
bool Mirror::Usable() const { return node_.info.enabled && node_.visible && top_->TakesInput(); }

namespace {

// The dotted rectangle of the control that has the focus.
void DrawFocusRect(int x, int y, int w, int h) {
  fl_color(kDark);
  fl_line_style(FL_DOT);
  fl_rect(x, y, w, h);
  fl_line_style(0);
}

// ---- Buttons ---------------------------------------------------------------

class ButtonMirror : public Fl_Widget, public Mirror {
 public:
  ButtonMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    // FLTK never gives this widget its keyboard focus; the focus drawn is the one top_->focus()
    // reports.
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }

  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        // A press from another mouse button, or on an unusable control, is still consumed, so it
        // reaches nothing behind the button.
        if (!Usable() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        pressed_ = true;
        redraw();
        return 1;
      case FL_DRAG: {
        // Dragging off the button raises it and dragging back presses it again, so the pressed
        // look follows the pointer while it is held.
        bool inside = Fl::event_inside(this);
        if (inside != pressed_) {
          pressed_ = inside;
          redraw();
        }
        return 1;
      }
      case FL_RELEASE:
        if (pressed_) {
          pressed_ = false;
          redraw();
          // The press goes out only on a release inside the button while it is still usable;
          // releasing outside cancels.
          if (Fl::event_inside(this) && Usable()) top_->Press(hwnd());
        }
        return 1;
      default:
        return 0;
    }
  }

  void draw() override {
    UseFont(node_.font);
    // Clipped to the widget, so a label wider than the control is cut off.
    fl_push_clip(x(), y(), w(), h());
    fl_color(kFace);
    fl_rectf(x(), y(), w(), h());
    switch (node_.kind) {
      case ControlKind::kCheckBox:
      case ControlKind::kRadioButton:
        DrawChoice();
        break;
      default:
        DrawPush();
        break;
    }
    fl_pop_clip();
  }

 private:
  // The focus rectangle shows only while the top-level window is active as well.
  bool Focused() const { return top_->focus() == hwnd() && top_->Active(); }

  // The default emphasis is on the focused push button when there is one, else on the button with
  // BS_DEFAULT; never on a disabled button, which Enter does not press.
  bool ShowsDefault() const {
    if (!node_.info.enabled) return false;
    pm::HWND focus = top_->focus();
    // When another push button among top_'s direct children holds the focus, it carries the
    // emphasis instead. A focused check box or entry field leaves the emphasis on the BS_DEFAULT
    // button.
    if (focus != 0 && focus != hwnd()) {
      for (Fl_Widget* const* c = top_->array(); c < top_->array() + top_->children(); ++c) {
        auto* other = dynamic_cast<ButtonMirror*>(*c);
        if (other && other->hwnd() == focus && other->node().kind == ControlKind::kPushButton)
          return false;
      }
    }
    if (focus == hwnd()) return true;
    return (node_.info.style & pm::BS_DEFAULT) != 0;
  }

  void DrawPush() {
    int bx = x(), by = y(), bw = w(), bh = h();
    if (ShowsDefault()) {
      fl_color(kDark);
      fl_rect(bx, by, bw, bh);
      // The default frame takes one pixel on each side, and the button is drawn inside it.
      ++bx, ++by, bw -= 2, bh -= 2;
    }
    // Looks pressed while the mouse holds it or while the layer's view marks it highlighted.
    bool down = pressed_ || node_.view.hilite;
    fl_color(kDark);
    fl_rect(bx, by, bw, bh);
    if (down) {
      DrawSunken(bx + 1, by + 1, bw - 2, bh - 2);
    } else {
      DrawRaised(bx + 1, by + 1, bw - 2, bh - 2);
      fl_color(kShadow);
      fl_xyline(bx + 2, by + bh - 3, bx + bw - 3);
      fl_yxline(bx + bw - 3, by + 2, by + bh - 3);
    }
    int shift = down ? 1 : 0;
    int lw = LabelWidth(node_.info.text);
    // Centres the font height, then lifts the baseline by the descent. For example, bh 24, height
    // 14 and descent 3 give by + 16. A pressed label shifts one pixel right and down.
    int baseline = by + (bh + fl_height()) / 2 - fl_descent() + shift;
    fl_color(node_.info.enabled ? kDark : kDisabledText);
    DrawLabel(node_.info.text, bx + (bw - lw) / 2 + shift, baseline);
    if (Focused()) DrawFocusRect(bx + 4, by + 4, bw - 8, bh - 8);
  }

  void DrawChoice() {
    const int box = 13;
    // The 13-pixel box sits at the left edge, centred vertically.
    int bx = x(), by = y() + (h() - box) / 2;
    bool radio = node_.kind == ControlKind::kRadioButton;
    bool checked = node_.view.check != 0;
    if (radio) {
      fl_color(pressed_ ? kFace : kWindow);
      fl_pie(bx, by, box, box, 0, 360);
      fl_color(kShadow);
      fl_arc(bx, by, box, box, 45, 225);
      fl_color(kLight);
      fl_arc(bx, by, box, box, 225, 405);
      fl_color(kDark);
      fl_arc(bx + 1, by + 1, box - 2, box - 2, 45, 225);
      // The dot is the inner circle, 5 pixels across.
      if (checked) fl_pie(bx + 4, by + 4, box - 8, box - 8, 0, 360);
    } else {
      fl_color(pressed_ ? kFace : kWindow);
      fl_rectf(bx, by, box, box);
      DrawSunken(bx, by, box, box);
      fl_color(kDark);
      fl_xyline(bx + 1, by + 1, bx + box - 2);
      fl_yxline(bx + 1, by + 1, by + box - 2);
      if (checked) {
        fl_line_style(FL_SOLID, 2);
        fl_line(bx + 3, by + 6, bx + 5, by + 9, bx + 10, by + 3);
        fl_line_style(0);
      }
    }
    int lx = bx + box + 5;
    // A control as high as two lines or more wraps its label; the lines stand centred in it.
    std::vector<std::string> lines{node_.info.text};
    // Wraps only when the control is at least two lines high, using the width from the label start
    // to the right edge. Otherwise the one line is cut by the widget's clip.
    if (h() >= 2 * fl_height()) {
      lines = LayoutLines(ToUtf8(node_.info.text), x() + w() - lx, true,
                          [](std::string_view s) { return LabelWidth(std::string(s)); });
    }
    int lineH = fl_height();
    int count = static_cast<int>(lines.size());
    // Centres the block of lines: two lines of height 13 in a 30-pixel control give top = y() + 2.
    int top = y() + (h() - lineH * count) / 2;
    int widest = 0;
    fl_color(node_.info.enabled ? kDark : kDisabledText);
    for (int i = 0; i < count; ++i) {
      DrawLabel(lines[i], lx, top + lineH * (i + 1) - fl_descent());
      widest = std::max(widest, LabelWidth(lines[i]));
    }
    if (Focused()) {
      // Hugs the widest line with 2 pixels on each side, but never reaches past the widget's right
      // edge.
      DrawFocusRect(lx - 2, top, std::min(widest + 4, x() + w() - lx + 2), lineH * count);
    }
  }

  bool pressed_ = false;
};

// ---- Statics ---------------------------------------------------------------

class StaticMirror : public Fl_Widget, public Mirror {
 public:
  StaticMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }
  // Returning 0 leaves every event to other widgets.
  int handle(int) override { return 0; }

  void draw() override {
    pm::ULONG style = node_.info.style;
    UseFont(node_.font);
    switch (style & pm::SS_PRIMARYSTYLES) {
      case pm::SS_GROUPBOX:
        DrawGroupBox();
        break;
      case pm::SS_BITMAP:
        // Unscaled from the top left corner: a picture made for the control's size at one font
        // keeps its proportions at another, and never reaches beyond the control.
        if (Fl_Image* image = BitmapImage(node_.view.staticHandle)) {
          fl_push_clip(x(), y(), w(), h());
          image->draw(x(), y());
          fl_pop_clip();
        }
        break;
      case pm::SS_ICON:
        // A handle that names no pointer resource draws nothing.
        if (const pm::PointerResource* p = pm::PointerFromHandle(node_.view.staticHandle)) {
          if (Fl_Image* image = PointerImage(node_.view.staticHandle, p->cx, p->cy)) {
            fl_push_clip(x(), y(), w(), h());
            image->draw(x(), y());
            fl_pop_clip();
          }
        }
        break;
      case pm::SS_FGNDFRAME:
        fl_color(kDark);
        fl_rect(x(), y(), w(), h());
        break;
      default:  // SS_TEXT
        fl_color(node_.info.enabled ? kDark : kDisabledText);
        // Word wrap is requested only when DT_WORDBREAK is in the style.
        DrawTextBlock(node_.info.text, x(), y(), w(), h(), style, (style & pm::DT_WORDBREAK) != 0);
        break;
    }
  }

 private:
  // An etched frame with the title on its top edge; without a title, the frame alone (the wizard's
  // separator line is a low one).
  void DrawGroupBox() {
    std::string title = StripMnemonic(ToUtf8(node_.info.text));
    int lineH = fl_height();
    // With a title, the frame starts half a line down so the title's middle sits on the top edge.
    int top = title.empty() ? y() : y() + lineH / 2;
    int bottom = y() + h() - 2;
    // Keeps the frame height non-negative in a control lower than half a line plus its border.
    if (bottom < top) bottom = top;
    fl_color(kShadow);
    // A shadow rectangle with a light one a pixel lower and to the right gives the etched look.
    fl_rect(x(), top, w() - 1, bottom - top + 1);
    fl_color(kLight);
    fl_rect(x() + 1, top + 1, w() - 1, bottom - top + 1);
    if (!title.empty()) {
      int tw = static_cast<int>(fl_width(title.c_str()));
      fl_color(kFace);
      // A face-coloured band from x + 6 hides the frame behind the title, leaving 3 pixels around
      // text drawn at x + 9.
      fl_rectf(x() + 6, y(), tw + 6, lineH);
      fl_color(node_.info.enabled ? kDark : kDisabledText);
      fl_push_clip(x(), y(), w(), h());
      fl_draw(title.c_str(), x() + 9, y() + lineH - fl_descent());
      fl_pop_clip();
    }
  }
};

// ---- Sliders ---------------------------------------------------------------

// A horizontal shaft with the ribbon up to the arm (SLS_RIBBONSTRIP) and the arm; a slider that is
// not read-only takes the arm where it is clicked or dragged.
class SliderMirror : public Fl_Widget, public Mirror {
 public:
  SliderMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }

  int handle(int event) override {
    // A read-only slider uses no event at all.
    if (node_.info.style & pm::SLS_READONLY) return 0;
    switch (event) {
      case FL_PUSH:
        if (!Usable()) return 1;
        // A click focuses the slider, then falls through so the arm goes to the click point at
        // once.
        top_->Focus(hwnd());
        [[fallthrough]];
      case FL_DRAG:
        if (Usable()) {
          // The arm is measured in pixels from the shaft's start and clamped to [0, Shaft()]. The
          // widget does not move it itself; it is drawn from node_.view.sliderArm once the new
          // state comes back through Update.
          int arm = std::clamp(Fl::event_x() - x() - pm::kSliderShaftMargin, 0, Shaft());
          top_->display()->SetSliderArm(hwnd(), arm);
        }
        return 1;
      case FL_RELEASE:
        return 1;
      default:
        return 0;
    }
  }

  void draw() override {
    fl_color(kFace);
    fl_rectf(x(), y(), w(), h());
    // The shaft is h() - 4 held between 4 and 10: h 20 gives 10, h 10 gives 6, h 6 gives 4.
    int shaftH = std::min(10, std::max(4, h() - 4));
    int sx = x() + pm::kSliderShaftMargin, sy = y() + (h() - shaftH) / 2;
    int shaft = Shaft();
    fl_color(kWindow);
    fl_rectf(sx, sy, shaft, shaftH);
    DrawSunken(sx - 1, sy - 1, shaft + 2, shaftH + 2);
    int arm = std::clamp<int>(node_.view.sliderArm, 0, shaft);
    if (node_.info.style & pm::SLS_RIBBONSTRIP) {
      fl_color(node_.info.enabled ? kHighlight : kShadow);
      fl_rectf(sx, sy, arm, shaftH);
    }
    int armW = 8, armH = std::min(h(), shaftH + 8);
    // The arm is centred on its position, so at 0 or at Shaft() half of it lies over the margin.
    int ax = sx + arm - armW / 2, ay = y() + (h() - armH) / 2;
    fl_color(kFace);
    fl_rectf(ax, ay, armW, armH);
    fl_color(kDark);
    fl_rect(ax, ay, armW, armH);
    DrawRaised(ax + 1, ay + 1, armW - 2, armH - 2);
    if (top_->focus() == hwnd() && top_->Active()) DrawFocusRect(x(), y(), w(), h());
  }

 private:
  // The width less a margin on each side, never negative.
  int Shaft() const { return std::max(0, w() - 2 * pm::kSliderShaftMargin); }
};

// ---- Title bars ------------------------------------------------------------

// The frame's title bar: the system menu (its icon) on the left, minimize and maximize buttons on
// the right as the frame's flags ask, the title centred.
class TitleBarMirror : public Fl_Widget, public Mirror {
 public:
  TitleBarMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }

  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH: {
        // While the top-level window takes no input, clicks are consumed and do nothing.
        if (!top_->TakesInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        int ex = Fl::event_x();
        // The system menu is the square as wide as the bar is high at the left edge.
        if (HasMenu() && ex < x() + h()) {
          if (Fl::event_clicks() > 0) {
            top_->display()->Close(top_->hwnd());  // a double click on the menu closes
          } else {
            ShowSystemMenu();
          }
          return 1;
        }
        // The buttons are tested before the double click, so a fast second click on a button acts
        // on that button rather than toggling maximize from the bar.
        if (ButtonAt(ex) == kMaxButton) {
          top_->ToggleMaximize();
          return 1;
        }
        if (ButtonAt(ex) == kMinButton) {
          top_->Minimize();
          return 1;
        }
        if (Fl::event_clicks() > 0) {
          top_->ToggleMaximize();
          return 1;
        }
        // A maximized window is not moved by dragging its title bar.
        if (!top_->frame().info.maximized) top_->BeginMove();
        return 1;
      }
      case FL_DRAG:
        top_->ContinueDrag();
        return 1;
      case FL_RELEASE:
        top_->EndMove();
        return 1;
      default:
        return 0;
    }
  }

  void draw() override {
    bool active = top_->Active();
    fl_color(active ? kHighlight : kInactiveTitle);
    fl_rectf(x(), y(), w(), h());
    int left = x(), right = x() + w();
    if (HasMenu()) {
      DrawBox(left, y(), h());
      pm::HPOINTER icon = top_->frame().info.icon;
      if (Fl_Image* image = icon ? PointerImage(icon, h() - 4, h() - 4) : nullptr) {
        image->draw(left + 2, y() + 2);
      } else {
        fl_color(kDark);  // the plain system menu: a bar
        fl_rectf(left + 4, y() + h() / 2 - 1, h() - 8, 3);
      }
      left += h();
    }
    // Drawn right to left, with maximize at the edge and minimize beside it. ButtonAt walks the
    // same order, so hits match the drawing.
    for (Button b : {kMaxButton, kMinButton}) {
      if (!Has(b)) continue;
      right -= h();
      DrawBox(right, y(), h());
      fl_color(kDark);
      int m = h() / 4;
      // Unmaximized shows one window with a doubled top line.
      if (b == kMaxButton && !top_->frame().info.maximized) {
        fl_rect(right + m, y() + m, h() - 2 * m, h() - 2 * m);
        fl_xyline(right + m, y() + m + 1, right + h() - m - 1);
      } else if (b == kMaxButton) {  // restore: two windows
        fl_rect(right + m + 2, y() + m, h() - 2 * m - 2, h() - 2 * m - 2);
        fl_rect(right + m, y() + m + 2, h() - 2 * m - 2, h() - 2 * m - 2);
      } else {
        fl_rectf(right + m, y() + h() - m - 2, h() - 2 * m, 2);
      }
    }
    UseFont(FontSpec{9, true});
    std::string title = ToUtf8(top_->frame().info.text);
    int tw = static_cast<int>(fl_width(title.c_str()));
    // Centred between the boxes, but a title too wide for that starts 4 pixels after the left box,
    // and the clip cuts its right end.
    int tx = std::max(left + 4, left + (right - left - tw) / 2);
    fl_color(active ? kHighlightText : kFace);
    fl_push_clip(left, y(), right - left, h());
    fl_draw(title.c_str(), tx, y() + (h() + fl_height()) / 2 - fl_descent());
    fl_pop_clip();
  }

 private:
  enum Button { kNoButton, kMinButton, kMaxButton };
  pm::ULONG Flags() const { return top_->frame().info.frameFlags; }
  bool HasMenu() const { return Flags() & pm::FCF_SYSMENU; }
  bool Has(Button b) const {
    return b == kMaxButton ? (Flags() & pm::FCF_MAXBUTTON) : (Flags() & pm::FCF_MINBUTTON);
  }
  Button ButtonAt(int ex) const {
    int right = x() + w();
    for (Button b : {kMaxButton, kMinButton}) {
      if (!Has(b)) continue;
      if (ex >= right - h() && ex < right) return b;
      right -= h();
    }
    return kNoButton;
  }
  static void DrawBox(int bx, int by, int size) {
    fl_color(kFace);
    fl_rectf(bx, by, size, size);
    DrawRaised(bx, by, size, size);
  }

  void ShowSystemMenu() {
    const pm::WindowInfo& frame = top_->frame().info;
    bool maxable = Has(kMaxButton), minable = Has(kMinButton);
    // Items use FLTK's free font at PixelSize(9); FL_MENU_INACTIVE greys the entries that do not
    // apply.
    auto item = [](const char* text, bool active) {
      return Fl_Menu_Item{text,
                          0,
                          nullptr,
                          nullptr,
                          active ? 0 : FL_MENU_INACTIVE,
                          FL_NORMAL_LABEL,
                          FL_FREE_FONT,
                          static_cast<Fl_Fontsize>(PixelSize(9)),
                          FL_BLACK};
    };
    // The picks below compare addresses with items[0] to items[3], so the order matters; the empty
    // item ends the menu.
    Fl_Menu_Item items[] = {
        item("Restore", frame.maximized),
        item("Minimize", minable),
        item("Maximize", maxable && !frame.maximized),
        item("Close", true),
        Fl_Menu_Item{},
    };
    // Taken before popup, which runs FLTK's event loop until the menu ends; everything afterwards
    // uses only these copies.
    X11Display* display = top_->display();
    TopWindow* top = top_;
    pm::HWND frameHwnd = top->hwnd();
    auto opened = std::chrono::steady_clock::now();
    int rootX = Fl::event_x_root(), rootY = Fl::event_y_root();
    display->BeginPopup();
    const Fl_Menu_Item* picked = items->popup(x(), y() + h());
    display->EndPopup();
    // Restore and Maximize both toggle, since only the one that fits the current state is active.
    if (picked == &items[0] || picked == &items[2]) top->ToggleMaximize();
    if (picked == &items[1]) top->Minimize();
    if (picked == &items[3]) display->Close(frameHwnd);
    // The second click of a double click on the menu lands while the menu is open and closes it
    // (the menu ends on its press or its release); the double click closes the window. A single
    // click leaves the menu open.
    bool again = picked == nullptr && (Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE) &&
                 std::chrono::steady_clock::now() - opened < std::chrono::milliseconds(500) &&
                 std::abs(Fl::event_x_root() - rootX) <= 4 &&
                 std::abs(Fl::event_y_root() - rootY) <= 4;
    // For example, a second click within 500 ms and 4 pixels of the one that opened the menu
    // closes the window; a pick or any other event does not.
    if (again) display->Close(frameHwnd);
  }
};

// ---- Other windows ---------------------------------------------------------

// A client window or a window of a class the display does not know: it paints nothing of its own; a
// frame's client area shows the window colour.
class PlainMirror : public Fl_Widget, public Mirror {
 public:
  PlainMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }
  int handle(int) override { return 0; }
  void draw() override {
    if (node_.info.id == pm::FID_CLIENT) {
      fl_color(kWindow);
      fl_rectf(x(), y(), w(), h());
    }
  }
};

}  // namespace

Mirror* MakeButton(TopWindow* top, const Node& node) { return new ButtonMirror(top, node); }
Mirror* MakeStatic(TopWindow* top, const Node& node) { return new StaticMirror(top, node); }
Mirror* MakeSlider(TopWindow* top, const Node& node) { return new SliderMirror(top, node); }
Mirror* MakeTitleBar(TopWindow* top, const Node& node) { return new TitleBarMirror(top, node); }
Mirror* MakePlain(TopWindow* top, const Node& node) { return new PlainMirror(top, node); }

// The kind decides first. Title bars have kind kOther and are told apart by class name, and
// anything else gets a plain mirror, so the result is never null.
Mirror* MakeMirror(TopWindow* top, const Node& node) {
  switch (node.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return MakeButton(top, node);
    case ControlKind::kStatic:
      return MakeStatic(top, node);
    case ControlKind::kSlider:
      return MakeSlider(top, node);
    case ControlKind::kEntryField:
      return MakeEntryField(top, node);
    case ControlKind::kMle:
      return MakeMle(top, node);
    case ControlKind::kComboBox:
      return MakeComboBox(top, node);
    case ControlKind::kContainer:
      return MakeContainer(top, node);
    default:
      break;
  }
  if (node.info.className == pm::WC_TITLEBAR) return MakeTitleBar(top, node);
  return MakePlain(top, node);
}

}  // namespace quarix_display::x11
