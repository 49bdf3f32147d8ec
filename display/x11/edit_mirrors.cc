// The mirrors of entry fields, multi-line edit controls and drop-down lists.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/x11/draw.h"
#include "display/x11/mirror.h"
#include "display/x11/top_window.h"
#include "display/x11/x11_display.h"
#include "pm/controls.h"

namespace quarix_display::x11 {
namespace {

// Keys that a control which edits or scrolls text leaves to the dialog manager.
bool DialogKey(int key, int state) {
  // Any Alt chord is passed on, for mnemonics, as are Tab, Enter, keypad Enter and Escape.
  if (state & FL_ALT) return true;  // mnemonics
  return key == FL_Tab || key == FL_Enter || key == FL_KP_Enter || key == FL_Escape;
}

// ---- Entry fields ----------------------------------------------------------

// FLTK edits the text; every change goes to the layer as the field's new text, and a text the layer
// sets (or cuts at its limit) comes back once the layer has taken the user's last change.
class EntryMirror : public Fl_Input, public Mirror {
 public:
  EntryMirror(TopWindow* top, const Node& node)
      : Fl_Input(node.x, node.y, node.w, node.h), Mirror(top, node) {
    // ES_MARGIN gives the field the thicker sunken box.
    box((node.info.style & pm::ES_MARGIN) ? FL_DOWN_BOX : FL_THIN_DOWN_BOX);
    color(kWindow);
    selection_color(kHighlight);
    // The callback runs on every change to the text, not only when the field loses focus.
    when(FL_WHEN_CHANGED);
    callback(Edited, this);
    Apply();
  }
  Fl_Widget* widget() override { return this; }
  bool TakesKeyboard() const override { return true; }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (!Usable()) return 1;
        if (top_->focus() != hwnd()) top_->Focus(hwnd());
        return Fl_Input::handle(event);
      case FL_KEYBOARD:
        // Dialog keys, and every key while the control is unusable, go to the top window. When it
        // declines a key, returning 0 lets FLTK pass the event on.
        if (DialogKey(Fl::event_key(), Fl::event_state()) || !Usable())
          return top_->HandleKey(Fl::event_key(), Fl::event_state(), Fl::event_text()) ? 1 : 0;
        return Fl_Input::handle(event);
      case FL_SHORTCUT:
        return 0;  // the top-level window hears it
      default:
        return Fl_Input::handle(event);
    }
  }

  void draw() override {
    Fl_Input::draw();
    // A disabled field gets a grey one-pixel frame drawn over its box.
    if (!node_.info.enabled) {
      fl_color(kShadow);
      fl_rect(x(), y(), w(), h());
    }
  }

 protected:
  void Changed(const Node&) override { Apply(); }

 private:
  void Apply() {
    UseFont(node_.font);
    // UseFont makes the node's font current, and textfont and textsize copy that font into the
    // widget.
    textfont(fl_font());
    textsize(fl_size());
    // A limit of zero or less falls back to the default entry field limit.
    maximum_size(node_.view.textLimit > 0 ? node_.view.textLimit : pm::kDefaultEntryFieldLimit);
    readonly(node_.view.readOnly ? 1 : 0);
    if (node_.info.enabled) {
      activate();
    } else {
      deactivate();
    }
    // While the layer has not yet taken the last edit (pending_), its text is older than what the
    // field shows, so writing it back would undo the typing. Until then only the limits and the
    // enabled state are refreshed. Once the edit is done, the layer's text, possibly cut at its
    // limit, replaces the field's text if the two differ.
    if (pending_ != 0 && !top_->display()->Done(pending_)) return;
    pending_ = 0;
    std::string shown = ToUtf8(node_.info.text);
    if (shown != value()) value(shown.c_str());
  }

  static void Edited(Fl_Widget*, void* self) {
    auto* entry = static_cast<EntryMirror*>(self);
    // Each change posts the whole text and keeps only the newest input id, so Apply waits for the
    // latest edit alone.
    entry->pending_ = entry->top_->display()->SetText(entry->hwnd(), FromUtf8(entry->value()));
  }

  uint64_t pending_ = 0;
};

// ---- Multi-line edit controls ----------------------------------------------

// The text with word wrap and scroll bars; it scrolls and selects, but the control's text is the
// layer's (the installer's multi-line controls are read-only).
class MleMirror : public Fl_Text_Display, public Mirror {
 public:
  MleMirror(TopWindow* top, const Node& node)
      : Fl_Text_Display(node.x, node.y, node.w, node.h), Mirror(top, node) {
    buffer(&buffer_);
    color(kWindow);
    selection_color(kHighlight);
    scrollbar_align(FL_ALIGN_RIGHT | FL_ALIGN_BOTTOM);
    Apply();
  }
  // Members are destroyed before the Fl_Text_Display base, so the buffer is detached here first.
  // Without this, the base destructor would reach a buffer_ that no longer exists.
  ~MleMirror() override { buffer(nullptr); }
  Fl_Widget* widget() override { return this; }
  bool TakesKeyboard() const override { return true; }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (!Usable()) return 1;
        if (top_->focus() != hwnd()) top_->Focus(hwnd());
        return Fl_Text_Display::handle(event);
      case FL_KEYBOARD: {
        int key = Fl::event_key();
        // Unless MLS_IGNORETAB is set, Tab is consumed here: it neither moves the focus nor
        // reaches the text display.
        if (key == FL_Tab && !(node_.info.style & pm::MLS_IGNORETAB)) return 1;
        if (DialogKey(key, Fl::event_state()) || !Usable())
          return top_->HandleKey(key, Fl::event_state(), Fl::event_text()) ? 1 : 0;
        // The navigation keys scroll the view directly instead of moving the text cursor.
        if (Scroll(key)) return 1;
        return Fl_Text_Display::handle(event);
      }
      case FL_SHORTCUT:
        return 0;
      default:
        return Fl_Text_Display::handle(event);
    }
  }

 protected:
  void Changed(const Node&) override { Apply(); }

 private:
  bool Scroll(int key) {
    // A page is the number of lines that fit (height divided by mMaxsize) minus one, and at least
    // one. Example: a height of 200 with 16-pixel lines gives 11.
    int lines = std::max(1, h() / std::max(1, mMaxsize) - 1);
    switch (key) {
      case FL_Up:
        scroll(mTopLineNum - 1, 0);
        return true;
      case FL_Down:
        scroll(mTopLineNum + 1, 0);
        return true;
      case FL_Page_Up:
        scroll(mTopLineNum - lines, 0);
        return true;
      case FL_Page_Down:
        scroll(mTopLineNum + lines, 0);
        return true;
      case FL_Home:
        // Line numbers for scroll start at 1.
        scroll(1, 0);
        return true;
      case FL_End:
        // The count is taken with wrapping on (true), so wrapped display lines are counted too.
        scroll(count_lines(0, buffer_.length(), true) + 1, 0);
        return true;
      default:
        return false;
    }
  }

  void Apply() {
    UseFont(node_.font);
    textfont(fl_font());
    textsize(fl_size());
    box((node_.info.style & pm::MLS_BORDER) ? FL_DOWN_BOX : FL_FLAT_BOX);
    wrap_mode(node_.view.wordWrap ? WRAP_AT_BOUNDS : WRAP_NONE, 0);
    std::string text = MleText(ToUtf8(node_.info.text));
    // The buffer is refilled only when the text actually differs, so an update with the same text
    // keeps the scroll position and the selection.
    if (text != shown_) {
      shown_ = text;
      buffer_.text(text.c_str());
    }
  }

  Fl_Text_Buffer buffer_;
  std::string shown_;
};

// ---- Drop-down lists -------------------------------------------------------

// The entry part shows the selected item; the button (or a click anywhere on it) drops the list
// down, and the item chosen is selected through the layer.
class ComboMirror : public Fl_Widget, public Mirror {
 public:
  ComboMirror(TopWindow* top, const Node& node)
      : Fl_Widget(node.x, node.y, node.w, node.h), Mirror(top, node) {
    // FLTK draws no focus box here; draw() shows the focus by highlighting the field instead.
    clear_visible_focus();
  }
  Fl_Widget* widget() override { return this; }

  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        // The list part below the field is drawn only while it is dropped down.
        if (Fl::event_y() >= y() + FieldHeight()) return 0;
        // Only the left button drops the list down. Other presses are consumed without effect.
        if (!Usable() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        top_->Focus(hwnd());
        DropDown();
        return 1;
      default:
        return 0;
    }
  }

  int FieldHeight() {
    UseFont(node_.font);
    // The field is one line plus 8 pixels tall, but never taller than the widget. The widget's
    // height can include the list part below the field.
    return std::min(h(), fl_height() + 8);
  }

  void draw() override {
    int fieldH = FieldHeight();
    // The drop-down button is square, fieldH wide, at the right end of the field.
    int button = fieldH;
    fl_color(kWindow);
    fl_rectf(x(), y(), w(), fieldH);
    DrawSunken(x(), y(), w(), fieldH);
    fl_color(kDark);
    fl_rect(x() + 1, y() + 1, w() - 2, fieldH - 2);
    int bx = x() + w() - button;
    fl_color(kFace);
    fl_rectf(bx + 1, y() + 2, button - 3, fieldH - 4);
    DrawRaised(bx + 1, y() + 2, button - 3, fieldH - 4);
    fl_color(node_.info.enabled ? kDark : kDisabledText);
    int cx = bx + button / 2, cy = y() + fieldH / 2;
    // A small downward triangle centred in the button.
    fl_polygon(cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3);
    bool focused = top_->focus() == hwnd() && top_->Active();
    int tx = x() + 4, tw = bx - x() - 6;
    if (focused) {
      fl_color(kHighlight);
      fl_rectf(tx - 1, y() + 3, tw + 2, fieldH - 6);
    }
    fl_color(focused ? kHighlightText : (node_.info.enabled ? kDark : kDisabledText));
    std::string text = ToUtf8(node_.info.text);
    fl_push_clip(tx, y(), tw, fieldH);
    fl_draw(text.c_str(), tx + 1, y() + (fieldH + fl_height()) / 2 - fl_descent());
    fl_pop_clip();
  }

 private:
  void DropDown() {
    const auto& items = node_.view.items;
    if (items.empty()) return;
    // Labels with "&" doubled: FLTK would take it for a shortcut mark.
    std::vector<std::string> labels;
    for (const std::string& item : items) {
      std::string label;
      for (char c : ToUtf8(item)) {
        label += c;
        if (c == '&') label += '&';
      }
      labels.push_back(std::move(label));
    }
    // The extra zero-filled item ends the menu, as FLTK requires. The label strings in labels
    // outlive the menu, which points into them.
    std::vector<Fl_Menu_Item> menu(labels.size() + 1);
    for (size_t i = 0; i < labels.size(); ++i) {
      // FL_FREE_FONT is the regular face that SetUpFonts registers, so items are never bold.
      menu[i] = Fl_Menu_Item{labels[i].c_str(), 0, nullptr, nullptr, 0, FL_NORMAL_LABEL,
                             FL_FREE_FONT,      0, 0};
      menu[i].labelsize(PixelSize(node_.font.points));
    }
    menu.back() = Fl_Menu_Item{};
    int selected = node_.view.selected;
    const Fl_Menu_Item* current =
        selected >= 0 && selected < static_cast<int>(labels.size()) ? &menu[selected] : nullptr;
    X11Display* display = top_->display();
    // The display and the handle are read before the menu's modal loop, and only these locals are
    // used after it.
    pm::HWND combo = hwnd();
    display->BeginPopup();
    // pulldown returns only once an item is picked or the menu is dismissed. It returns null when
    // nothing is picked.
    const Fl_Menu_Item* picked = menu.data()->pulldown(x(), y() + FieldHeight(), w(), 0, current);
    display->EndPopup();
    if (picked != nullptr) {
      // The index comes from the item's place in the array. Picking the item that is already
      // selected posts nothing.
      auto index = static_cast<pm::LONG>(picked - menu.data());
      if (index != selected) display->SelectItem(combo, index);
    }
  }
};

}  // namespace

Mirror* MakeEntryField(TopWindow* top, const Node& node) { return new EntryMirror(top, node); }
Mirror* MakeMle(TopWindow* top, const Node& node) { return new MleMirror(top, node); }
Mirror* MakeComboBox(TopWindow* top, const Node& node) { return new ComboMirror(top, node); }

}  // namespace quarix_display::x11
