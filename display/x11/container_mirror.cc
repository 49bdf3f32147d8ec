// The mirror of a container in details view: column titles (CA_DETAILSVIEWTITLES), one row a record
// with its icons and texts, the selected record highlighted, separators as the columns ask, and a
// scroll bar when the records do not fit. A click cursors and selects a record; a double click
// opens it (CN_ENTER).
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "display/x11/draw.h"
#include "display/x11/mirror.h"
#include "display/x11/top_window.h"
#include "display/x11/x11_display.h"
#include "pm/controls.h"

namespace quarix_display::x11 {
namespace {

// kBorder is the frame width on each side. kBarWidth is the scroll bar's width, taken from the
// right edge. kPad is the gap between a cell's edge and its contents.
constexpr int kBorder = 2;
constexpr int kBarWidth = 15;
constexpr int kPad = 4;

// The widget is a group only so that it can hold bar_ as its child. Rows are drawn straight from
// node_.view, and first_ together with visibleRows_ decides which records show.
class ContainerMirror : public Fl_Group, public Mirror {
 public:
  ContainerMirror(TopWindow* top, const Node& node)
      : Fl_Group(node.x, node.y, node.w, node.h),
        Mirror(top, node),
        bar_(node.x + node.w - kBorder - kBarWidth, node.y + kBorder, kBarWidth,
             std::max(1, node.h - 2 * kBorder)) {
    // end() closes the group once bar_ is built inside it, so no later widget joins it. The bar
    // stays hidden until Layout finds more records than rows.
    end();
    box(FL_NO_BOX);
    clear_visible_focus();
    bar_.clear_visible_focus();
    bar_.callback(Scrolled, this);
    bar_.hide();
    Layout();
  }
  Fl_Widget* widget() override { return this; }

  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
      case FL_MOVE:
        return 1;
      case FL_MOUSEWHEEL:
        // Each wheel step moves three rows. ScrollTo clamps the result, so scrolling past either
        // end stops there.
        ScrollTo(first_ + 3 * Fl::event_dy());
        return 1;
      case FL_PUSH: {
        if (!Usable()) return 1;
        // A click on the shown scroll bar goes to the group, which passes it to the bar. Any other
        // click picks a row.
        if (bar_.visible() && Fl::event_inside(&bar_)) return Fl_Group::handle(event);
        if (top_->focus() != hwnd()) top_->Focus(hwnd());
        int row = RowAt(Fl::event_y());
        const auto& records = node_.view.records;
        if (row >= 0 && row < static_cast<int>(records.size())) {
          // The third argument is true on the second click of a double click. A click above the
          // rows (RowAt gives -1) or below the last record does nothing.
          top_->display()->CursorRecord(hwnd(), records[row].record, Fl::event_clicks() > 0);
        }
        return 1;
      }
      case FL_DRAG:
      case FL_RELEASE:
        return Fl_Group::handle(event);
      default:
        return 0;
    }
  }

  void resize(int nx, int ny, int nw, int nh) override {
    // Fl_Widget::resize is used instead of Fl_Group::resize so the bar is not scaled along with
    // the group. The bar is placed explicitly against the new right edge, and Layout recounts the
    // rows.
    Fl_Widget::resize(nx, ny, nw, nh);
    bar_.resize(nx + nw - kBorder - kBarWidth, ny + kBorder, kBarWidth,
                std::max(1, nh - 2 * kBorder));
    Layout();
  }

  void draw() override {
    UseFont(node_.font);
    fl_push_clip(x(), y(), w(), h());
    fl_color(kWindow);
    fl_rectf(x(), y(), w(), h());
    int left = x() + kBorder, top = y() + kBorder;
    // When the scroll bar shows, the rows and titles end at its left edge.
    int right = x() + w() - kBorder - (bar_.visible() ? kBarWidth : 0);
    std::vector<int> widths = ColumnWidths();
    const auto& columns = node_.view.columns;
    // This inner clip keeps titles, rows and separators inside the frame and off the scroll bar.
    fl_push_clip(left, top, right - left, h() - 2 * kBorder);
    if (titleH_ > 0) {
      int cx = left;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (widths[c] == 0) continue;
        fl_color(kDark);
        DrawCell(ToUtf8(columns[c].title), columns[c].flTitle, cx, top, widths[c], titleH_);
        cx += widths[c];
      }
      bool line = false;
      // The line under the titles is drawn if any one column asks for CFA_HORZSEPARATOR.
      for (const auto& column : columns) line = line || (column.flData & pm::CFA_HORZSEPARATOR);
      if (line) {
        fl_color(kShadow);
        fl_xyline(left, top + titleH_ - 1, right);
      }
    }
    const auto& records = node_.view.records;
    bool focused = top_->focus() == hwnd() && top_->Active();
    int rowsTop = top + titleH_;
    for (int r = first_; r < static_cast<int>(records.size()); ++r) {
      int ry = rowsTop + (r - first_) * rowH_;
      // A row that starts at or below the bottom border is not drawn. A partly visible last row is
      // cut by the clip.
      if (ry >= y() + h() - kBorder) break;
      const auto& record = records[r];
      bool selected = record.attr & pm::CRA_SELECTED;
      if (selected) {
        fl_color(kHighlight);
        fl_rectf(left, ry, right - left, rowH_);
      }
      int cx = left;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (widths[c] == 0) continue;
        if (columns[c].flData & pm::CFA_BITMAPORICON) {
          // A record with fewer icons or texts than there are columns gets empty cells for the
          // missing ones.
          pm::HPOINTER icon = c < record.icons.size() ? record.icons[c] : 0;
          if (Fl_Image* image = icon ? PointerImage(icon, iconW_, iconH_) : nullptr) {
            int ix = cx + kPad;
            // CFA_RIGHT is tested after CFA_CENTER, so right alignment wins when both are set.
            if (columns[c].flData & pm::CFA_CENTER) ix = cx + (widths[c] - iconW_) / 2;
            if (columns[c].flData & pm::CFA_RIGHT) ix = cx + widths[c] - iconW_ - kPad;
            image->draw(ix, ry + (rowH_ - iconH_) / 2);
          }
        } else {
          fl_color(selected ? kHighlightText : kDark);
          DrawCell(c < record.texts.size() ? ToUtf8(record.texts[c]) : std::string(),
                   columns[c].flData, cx, ry, widths[c], rowH_);
        }
        cx += widths[c];
      }
      // The dotted cursor frame is drawn only while this control has the focus and its window is
      // active.
      if (focused && (record.attr & pm::CRA_CURSORED)) {
        fl_color(selected ? kHighlightText : kDark);
        fl_line_style(FL_DOT);
        fl_rect(left, ry, right - left, rowH_);
        fl_line_style(0);
      }
    }
    // Vertical separators after the columns that ask for one.
    int cx = left;
    for (size_t c = 0; c < columns.size(); ++c) {
      // cx also advances past invisible columns, whose width is 0. Each separator sits on the last
      // pixel of its column.
      cx += widths[c];
      if (widths[c] > 0 && (columns[c].flData & pm::CFA_SEPARATOR)) {
        fl_color(kShadow);
        fl_yxline(cx - 1, top, y() + h() - kBorder);
      }
    }
    fl_pop_clip();
    DrawSunken(x(), y(), w(), h());
    fl_color(kDark);
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    fl_pop_clip();
    // The bar is drawn after both clips are popped, so it lies on top of the frame.
    if (bar_.visible()) draw_child(bar_);
  }

 protected:
  // Re-lays out, then scrolls so the cursored record falls within first_ to first_ + visibleRows_
  // - 1. Example: with 5 visible rows, first_ 0 and the cursor on record 7, it calls ScrollTo(3),
  // which shows records 3 to 7.
  void Changed(const Node&) override {
    Layout();
    // Keep the cursored record in sight.
    const auto& records = node_.view.records;
    for (int r = 0; r < static_cast<int>(records.size()); ++r) {
      if (!(records[r].attr & pm::CRA_CURSORED)) continue;
      if (r < first_) ScrollTo(r);
      if (r >= first_ + visibleRows_) ScrollTo(r - visibleRows_ + 1);
    }
  }

 private:
  void Layout() {
    UseFont(node_.font);
    bool mini = node_.view.containerAttr & pm::CV_MINI;
    // The view's icon size is used when it is set. Otherwise icons are 16 pixels in mini view and
    // 32 in other views.
    iconW_ = node_.view.iconCx > 0 ? node_.view.iconCx : (mini ? 16 : 32);
    iconH_ = node_.view.iconCy > 0 ? node_.view.iconCy : (mini ? 16 : 32);
    bool icons = false;
    for (const auto& column : node_.view.columns)
      icons = icons || (column.flData & pm::CFA_BITMAPORICON);
    // A row is as tall as the taller of a text line and, when some column shows icons, an icon,
    // plus 2. Example: 15-pixel text with 32-pixel icons gives rows of 34.
    rowH_ = std::max(fl_height(), icons ? iconH_ : 0) + 2;
    titleH_ = (node_.view.containerAttr & pm::CA_DETAILSVIEWTITLES) ? fl_height() + 4 : 0;
    // At least one row counts as visible, even when the control is shorter than its title strip.
    visibleRows_ = std::max(1, (h() - 2 * kBorder - titleH_) / rowH_);
    int count = static_cast<int>(node_.view.records.size());
    if (count > visibleRows_) {
      bar_.show();
      // Re-clamps first_ against the new record count and updates the bar's thumb.
      ScrollTo(first_);
    } else {
      bar_.hide();
      first_ = 0;
    }
  }

  void ScrollTo(int row) {
    int count = static_cast<int>(node_.view.records.size());
    // The largest first row is count - visibleRows_, so the last page is always full. Example: 20
    // records and 5 rows allow first_ from 0 to 15.
    first_ = std::clamp(row, 0, std::max(0, count - visibleRows_));
    // The thumb covers visibleRows_ out of count rows, starting at first_.
    bar_.value(first_, visibleRows_, 0, count);
    redraw();
  }

  static void Scrolled(Fl_Widget*, void* self) {
    auto* c = static_cast<ContainerMirror*>(self);
    c->ScrollTo(c->bar_.value());
  }

  int RowAt(int ey) const {
    int rowsTop = y() + kBorder + titleH_;
    if (ey < rowsTop) return -1;
    // The result can lie past the last record, so callers check it against the record count.
    return first_ + (ey - rowsTop) / rowH_;
  }

  // Pixels of each column: its own width, else as wide as its widest value; 0 for an invisible one.
  std::vector<int> ColumnWidths() {
    const auto& columns = node_.view.columns;
    std::vector<int> widths(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].flData & pm::CFA_INVISIBLE) continue;
      // A column's own cxWidth is used as a pixel width as it stands.
      if (columns[c].cxWidth > 0) {
        widths[c] = static_cast<int>(columns[c].cxWidth);
        continue;
      }
      // A column's title adds to its width only when titles are shown.
      int widest = titleH_ > 0 ? static_cast<int>(fl_width(ToUtf8(columns[c].title).c_str())) : 0;
      if (columns[c].flData & pm::CFA_BITMAPORICON) {
        widest = std::max(widest, iconW_);
      } else {
        for (const auto& record : node_.view.records) {
          if (c < record.texts.size())
            widest = std::max(widest, static_cast<int>(fl_width(ToUtf8(record.texts[c]).c_str())));
        }
      }
      widths[c] = widest + 2 * kPad;
    }
    return widths;
  }

  // Centres the text vertically: the baseline lies half a line height below the cell's middle,
  // less the descent. The clip cuts text that is longer than its column.
  static void DrawCell(const std::string& text, pm::ULONG flags, int cx, int cy, int cw, int ch) {
    int tw = static_cast<int>(fl_width(text.c_str()));
    int tx = cx + kPad;
    if (flags & pm::CFA_CENTER) tx = cx + (cw - tw) / 2;
    if (flags & pm::CFA_RIGHT) tx = cx + cw - tw - kPad;
    fl_push_clip(cx, cy, cw, ch);
    fl_draw(text.c_str(), tx, cy + (ch + fl_height()) / 2 - fl_descent());
    fl_pop_clip();
  }

  Fl_Scrollbar bar_;
  int first_ = 0;  // the record in the first row
  int rowH_ = 16, titleH_ = 0, visibleRows_ = 1, iconW_ = 16, iconH_ = 16;
};

}  // namespace

Mirror* MakeContainer(TopWindow* top, const Node& node) { return new ContainerMirror(top, node); }

}  // namespace quarix_display::x11
