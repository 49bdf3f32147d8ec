#include "display/x11/top_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <string>

#include "display/x11/draw.h"
#include "display/x11/x11_display.h"
#include "pm/controls.h"

namespace quarix_display::x11 {
namespace {

enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

// The window manager's close button (when there is one) asks the layer, as the system menu's Close
// does.
void CloseCallback(Fl_Widget* widget, void*) {
  auto* window = static_cast<TopWindow*>(widget);
  if (window->TakesInput()) window->display()->Close(window->hwnd());
}

bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kCheckBox ||
         kind == ControlKind::kRadioButton;
}

}  // namespace

TopWindow::TopWindow(X11Display* display, const Node& frame)
    : Fl_Double_Window(frame.x, frame.y, frame.w, frame.h), display_(display), frame_(frame) {
  end();
  // The layer draws the frame, title bar and border itself.
  border(0);
  // Children keep the places the layer gives them when the window is sized.
  resizable(nullptr);
  size_range(1, 1);
  copy_label(ToUtf8(frame.info.text).c_str());
  callback(CloseCallback);
  color(kFace);
  xclass("Quarix");
}

void TopWindow::Update(const Node& frame, const std::vector<Node>& tree, bool front,
                       pm::HWND layerFocus) {
  bool wasFront = front_;
  Node old = frame_;
  frame_ = frame;
  front_ = front;
  if (frame.info.text != old.info.text) copy_label(ToUtf8(frame.info.text).c_str());
  // A maximized frame returns to where it was last seen unmaximized.
  if (!frame.info.maximized) {
    haveRestore_ = true;
    restoreX_ = frame.info.x;
    restoreY_ = frame.info.y;
    restoreCx_ = frame.info.cx;
    restoreCy_ = frame.info.cy;
  }
  if (drag_ == kNone) ApplyGeometry();

  bool sameShape = tree.size() == tree_.size() && tree.size() == mirrors_.size();
  for (size_t i = 0; sameShape && i < tree.size(); ++i) {
    sameShape = tree[i].info.hwnd == tree_[i].info.hwnd && tree[i].kind == tree_[i].kind &&
                tree[i].info.style == tree_[i].info.style;
  }
  if (!sameShape) {
    Rebuild(tree);
  } else {
    for (size_t i = 0; i < tree.size(); ++i) mirrors_[i]->Update(tree[i]);
  }
  tree_ = tree;

  // The focus: the one asked for until the layer has it, then the layer's.
  if (intendedFocus_ != 0 && !display_->Done(focusSeq_) && Find(intendedFocus_)) {
    focus_ = intendedFocus_;
  } else {
    intendedFocus_ = 0;
    focus_ = Find(layerFocus) ? layerFocus : 0;
  }
  if (focus_ != 0) lastFocus_ = focus_;

  if (!shown()) {
    show();
    NameXWindow();
    wantInputFocus_ = front;
  }
  if (front && !wasFront) {
    if (!iconized_) show();  // raises it
    wantInputFocus_ = true;
    wantInitialFocus_ = true;
  }
  // A dialog that has come to the front gets a focus when the layer has none in it, as PM's dialog
  // manager gives it: where it was, else the default button of a message box, else the first Tab
  // stop. Only once its modal loop runs: a dialog shown while its procedure still sets it up may
  // yet disable the control that would be chosen.
  if (!front || focus_ != 0) wantInitialFocus_ = false;
  if (wantInitialFocus_ && frame.info.isDialog && frame.info.inModalLoop && TakesInput()) {
    const Node* last = Find(lastFocus_);
    pm::HWND target = last && last->info.enabled && last->visible ? lastFocus_ : 0;
    if (target == 0) target = InitialFocus(KeyControls(), frame.info.isMessageBox);
    if (target != 0) Focus(target);
    wantInitialFocus_ = false;
  }
  if (wantInputFocus_) TakeInputFocus();
  if (front) {
    Mirror* focused = MirrorOf(focus_);
    Fl_Widget* want = focused && focused->TakesKeyboard() ? focused->widget() : this;
    if (Fl::focus() != want) Fl::focus(want);
  }
  if (!(frame == old) || front != wasFront) redraw();
}

void TopWindow::NameXWindow() {
  std::string name = "frame";
  if (frame_.info.isMessageBox) {
    name = "message-box";
  } else if (frame_.info.isDialog) {
    name = "dialog-" + std::to_string(frame_.info.id);
  }
  std::string cls = "Quarix";
  XClassHint hint{name.data(), cls.data()};
  XSetClassHint(fl_display, fl_xid(this), &hint);
}

void TopWindow::ApplyGeometry() {
  if (frame_.x != x() || frame_.y != y() || frame_.w != w() || frame_.h != h())
    resize(frame_.x, frame_.y, frame_.w, frame_.h);
}

void TopWindow::TakeInputFocus() {
  if (!shown() || iconized_) return;
  // X refuses the focus for a window that is not mapped yet; its mapping (FL_SHOW) and its first
  // drawing try again.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(fl_display, fl_xid(this), &attributes) ||
      attributes.map_state != IsViewable)
    return;
  XSetInputFocus(fl_display, fl_xid(this), RevertToParent, CurrentTime);
  wantInputFocus_ = false;
}

void TopWindow::Rebuild(const std::vector<Node>& tree) {
  Fl_Widget* focused = Fl::focus();
  for (Mirror* m : mirrors_) {
    if (m->widget() == focused) Fl::focus(this);
  }
  clear();  // deletes the widgets
  mirrors_.clear();
  begin();
  for (const Node& node : tree) {
    Mirror* m = MakeMirror(this, node);
    if (!node.visible) m->widget()->hide();
    mirrors_.push_back(m);
  }
  end();
  redraw();
}

const Node* TopWindow::Find(pm::HWND hwnd) const {
  if (hwnd == 0) return nullptr;
  for (const Node& n : tree_) {
    if (n.info.hwnd == hwnd) return &n;
  }
  return nullptr;
}

Mirror* TopWindow::MirrorOf(pm::HWND hwnd) const {
  for (Mirror* m : mirrors_) {
    if (m->hwnd() == hwnd) return m;
  }
  return nullptr;
}

std::vector<KeyControl> TopWindow::KeyControls() const {
  std::vector<KeyControl> out;
  for (const Node& n : tree_) {
    KeyControl c;
    c.hwnd = n.info.hwnd;
    c.kind = n.kind;
    c.style = n.info.style;
    c.text = n.info.text;
    c.visible = n.visible;
    c.enabled = n.info.enabled;
    c.checked = n.view.check != 0;
    out.push_back(std::move(c));
  }
  return out;
}

void TopWindow::Focus(pm::HWND hwnd) {
  if (hwnd == 0) return;
  intendedFocus_ = focus_ = lastFocus_ = hwnd;
  focusSeq_ = display_->Focus(hwnd);
  Mirror* m = MirrorOf(hwnd);
  Fl::focus(m && m->TakesKeyboard() ? m->widget() : this);
  redraw();
}

void TopWindow::Press(pm::HWND hwnd) {
  const Node* n = Find(hwnd);
  if (n == nullptr || !n->info.enabled || !TakesInput()) return;
  intendedFocus_ = focus_ = lastFocus_ = hwnd;
  focusSeq_ = display_->Press(hwnd);
  Fl::focus(this);
  redraw();
}

bool TopWindow::HandleKey(int key, int state, const char* text) {
  if (!TakesInput()) return true;  // a modal dialog of this window has the keyboard
  std::vector<KeyControl> controls = KeyControls();
  const Node* focused = Find(focus_);
  ControlKind kind = focused ? focused->kind : ControlKind::kOther;
  pm::HWND target = focused ? focus_ : hwnd();
  bool shift = state & FL_SHIFT, alt = state & FL_ALT, ctrl = state & FL_CTRL;
  switch (key) {
    case FL_Tab:
      if (pm::HWND next = NextTabStop(controls, focus_, shift)) Focus(next);
      return true;
    case FL_Enter:
    case FL_KP_Enter:
      if (kind == ControlKind::kPushButton) {
        Press(focus_);
      } else {
        display_->Key(target, pm::VK_ENTER);
      }
      return true;
    case FL_Escape:
      display_->Key(target, pm::VK_ESC);
      return true;
    case ' ':
      if (IsButton(kind) && !alt && !ctrl) {
        Press(focus_);
        return true;
      }
      break;
    case FL_Up:
    case FL_Down:
    case FL_Left:
    case FL_Right: {
      bool back = key == FL_Up || key == FL_Left;
      bool vertical = key == FL_Up || key == FL_Down;
      if (kind == ControlKind::kContainer && vertical) {
        const auto& records = focused->view.records;
        int at = -1;
        for (size_t i = 0; i < records.size(); ++i) {
          if (records[i].attr & pm::CRA_CURSORED) at = static_cast<int>(i);
        }
        int next = std::clamp(at + (back ? -1 : 1), 0, static_cast<int>(records.size()) - 1);
        if (!records.empty()) display_->CursorRecord(focus_, records[next].record, false);
        return true;
      }
      if (kind == ControlKind::kComboBox && vertical) {
        int count = static_cast<int>(focused->view.items.size());
        int next = std::clamp(focused->view.selected + (back ? -1 : 1), 0, count - 1);
        if (count > 0 && next != focused->view.selected) display_->SelectItem(focus_, next);
        return true;
      }
      if (kind == ControlKind::kEntryField || kind == ControlKind::kMle) return false;
      pm::HWND next = NextInGroup(controls, focus_, back);
      if (next == 0 || next == focus_) return true;
      const Node* n = Find(next);
      if (n && n->kind == ControlKind::kRadioButton) {
        Press(next);  // moving within a group of radio buttons chooses
      } else {
        Focus(next);
      }
      return true;
    }
    default:
      break;
  }
  // Mnemonics: a letter alone when the focus is not on a control that takes typing, with Alt
  // always.
  if (text != nullptr && text[0] != '\0' && text[1] == '\0' && !ctrl &&
      std::isalnum(static_cast<unsigned char>(text[0]))) {
    bool typing = kind == ControlKind::kEntryField || kind == ControlKind::kMle;
    if (alt || !typing) {
      MnemonicAction action = FindMnemonic(
          controls, static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))));
      if (action.hwnd != 0) {
        if (action.press) {
          Press(action.hwnd);
        } else {
          Focus(action.hwnd);
        }
        return true;
      }
      return !typing;
    }
  }
  return false;
}

int TopWindow::BorderWidth() const {
  pm::ULONG flags = frame_.info.frameFlags;
  if (flags & pm::FCF_SIZEBORDER)
    return pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXSIZEBORDER);
  if (flags & pm::FCF_DLGBORDER) return pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXDLGFRAME);
  if (flags & pm::FCF_BORDER) return pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXBORDER);
  return 0;
}

int TopWindow::EdgesAt(int px, int py) const {
  if (!(frame_.info.frameFlags & pm::FCF_SIZEBORDER) || frame_.info.maximized) return 0;
  // Corners take a little more than the border, as on PM.
  int b = BorderWidth(), corner = b + 12;
  int edges = 0;
  bool nearX = px < corner || px >= w() - corner, nearY = py < corner || py >= h() - corner;
  if (px < b || (nearY && px < corner)) edges |= kLeft;
  if (px >= w() - b || (nearY && px >= w() - corner)) edges |= kRight;
  if (py < b || (nearX && py < corner)) edges |= kTop;
  if (py >= h() - b || (nearX && py >= h() - corner)) edges |= kBottom;
  bool onBorder = px < b || px >= w() - b || py < b || py >= h() - b;
  return onBorder ? edges : 0;
}

void TopWindow::BeginMove() {
  drag_ = kMove;
  startRootX_ = Fl::event_x_root();
  startRootY_ = Fl::event_y_root();
  startX_ = x();
  startY_ = y();
}

void TopWindow::ContinueDrag() {
  if (drag_ == kNone) return;
  int dx = Fl::event_x_root() - startRootX_, dy = Fl::event_y_root() - startRootY_;
  if (drag_ == kMove) {
    position(startX_ + dx, startY_ + dy);
    return;
  }
  int nx = startX_, ny = startY_, nw = startW_, nh = startH_;
  const int minimum = 4 * BorderWidth() + 40;
  if (edges_ & kLeft) {
    nw = std::max(minimum, startW_ - dx);
    nx = startX_ + startW_ - nw;
  }
  if (edges_ & kRight) nw = std::max(minimum, startW_ + dx);
  if (edges_ & kTop) {
    nh = std::max(minimum, startH_ - dy);
    ny = startY_ + startH_ - nh;
  }
  if (edges_ & kBottom) nh = std::max(minimum, startH_ + dy);
  resize(nx, ny, nw, nh);
}

void TopWindow::EndMove() {
  if (drag_ == kNone) return;
  ContinueDrag();  // the release may come without the last motion before it
  drag_ = kNone;
  int screenH = display_->ScreenHeight();
  pm::LONG pmY = screenH - (y() + h());
  display_->Place(hwnd(), x(), pmY, w(), h(), pm::SWP_MOVE | pm::SWP_SIZE);
}

void TopWindow::ToggleMaximize() {
  if (!(frame_.info.frameFlags & pm::FCF_MAXBUTTON) || !TakesInput()) return;
  if (frame_.info.maximized) {
    if (!haveRestore_) {
      // Created maximized: it restores to where the shell would have put it.
      pm::LONG sx = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXSCREEN);
      pm::LONG sy = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CYSCREEN);
      restoreX_ = sx / 8;
      restoreY_ = sy / 8;
      restoreCx_ = sx * 3 / 4;
      restoreCy_ = sy * 3 / 4;
    }
    display_->Place(hwnd(), restoreX_, restoreY_, restoreCx_, restoreCy_,
                    pm::SWP_RESTORE | pm::SWP_MOVE | pm::SWP_SIZE);
  } else {
    display_->Place(hwnd(), 0, 0, 0, 0, pm::SWP_MAXIMIZE);
  }
}

void TopWindow::Minimize() {
  if (!(frame_.info.frameFlags & pm::FCF_MINBUTTON) || !TakesInput()) return;
  iconize();
}

int TopWindow::handle(int event) {
  switch (event) {
    case FL_SHOW:
      iconized_ = false;
      // X has mapped the window (or the program showed it): the focus it could not take before.
      if (wantInputFocus_) TakeInputFocus();
      break;
    case FL_HIDE:
      iconized_ = shown();  // hidden while still mapped: the window manager iconized it
      break;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;  // the window itself takes the keyboard for its controls
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      if (HandleKey(Fl::event_key(), Fl::event_state(), Fl::event_text())) return 1;
      break;
    case FL_MOVE:
    case FL_ENTER: {
      int edges = EdgesAt(Fl::event_x(), Fl::event_y());
      Fl_Cursor shape = FL_CURSOR_DEFAULT;
      if (edges == (kLeft | kTop) || edges == (kRight | kBottom)) shape = FL_CURSOR_NWSE;
      if (edges == (kRight | kTop) || edges == (kLeft | kBottom)) shape = FL_CURSOR_NESW;
      if (edges == kLeft || edges == kRight) shape = FL_CURSOR_WE;
      if (edges == kTop || edges == kBottom) shape = FL_CURSOR_NS;
      cursor(shape);
      break;
    }
    case FL_PUSH: {
      if (!TakesInput()) return 1;  // a modal dialog of this window is open
      // A click on a window behind others activates it, as on PM.
      if (!front_) display_->Place(hwnd(), 0, 0, 0, 0, pm::SWP_ZORDER | pm::SWP_ACTIVATE);
      int edges = EdgesAt(Fl::event_x(), Fl::event_y());
      if (edges != 0 && Fl::event_button() == FL_LEFT_MOUSE) {
        drag_ = kSize;
        edges_ = edges;
        startRootX_ = Fl::event_x_root();
        startRootY_ = Fl::event_y_root();
        startX_ = x();
        startY_ = y();
        startW_ = w();
        startH_ = h();
        return 1;
      }
      break;
    }
    case FL_DRAG:
      if (drag_ == kNone) break;
      ContinueDrag();
      return 1;
    case FL_RELEASE:
      if (drag_ != kNone) {
        EndMove();
        return 1;
      }
      break;
    default:
      break;
  }
  if (!TakesInput() && (event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG)) return 1;
  return Fl_Double_Window::handle(event);
}

void TopWindow::draw() {
  // Drawn on an Expose: the window has become viewable, also behind a window manager's frame.
  if (wantInputFocus_) TakeInputFocus();
  fl_color(kFace);
  fl_rectf(0, 0, w(), h());
  int b = BorderWidth();
  if (frame_.info.frameFlags & pm::FCF_BORDER && b <= 1) {
    fl_color(kDark);
    fl_rect(0, 0, w(), h());
  } else if (b > 0) {
    // A raised frame of b pixels: light outside, shaded inside, dark outline.
    fl_color(kDark);
    fl_rect(0, 0, w(), h());
    DrawRaised(1, 1, w() - 2, h() - 2);
    DrawSunken(b - 1, b - 1, w() - 2 * (b - 1), h() - 2 * (b - 1));
  }
  if (frame_.info.isMessageBox) {
    // The icon stands in the room the layer leaves left of the text.
    for (const Node& n : tree_) {
      if (n.kind == ControlKind::kStatic && (n.info.style & pm::SS_PRIMARYSTYLES) == pm::SS_TEXT) {
        int size = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXPOINTER);
        DrawMessageBoxIcon(frame_.info.messageBoxStyle, n.x - size - 10, n.y);
        break;
      }
    }
  }
  draw_children();
}

}  // namespace quarix_display::x11
