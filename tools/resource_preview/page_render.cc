// Drawing a dialog's window tree as a sketch.
#include "tools/resource_preview/page_render.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/display.h"
#include "pm/resources.h"
#include "testing/page_check.h"

namespace quarix::preview {
namespace {

// The sketch's fixed palette: face grey for backgrounds, light and shade for 3D edges, ink for
// text blocks.
constexpr uint32_t kFace = 0xE4E4E4;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShade = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kInk = 0x303030;
constexpr uint32_t kDisabledInk = 0xA0A0A0;

// Draws in window coordinates (origin bottom left) onto an image that runs top down.
class Painter {
 public:
  // Holds a reference to the image, so the image must outlive the painter.
  explicit Painter(RgbImage& image) : image_(image) {}

  // Flips y: window y 0 lands on the image's bottom row. Points off the image are dropped by
  // RgbImage::Set, so drawing past an edge clips.
  void Set(pm::LONG x, pm::LONG y, uint32_t rgb) { image_.Set(x, image_.height - 1 - y, rgb); }
  void Fill(pm::LONG x, pm::LONG y, pm::LONG cx, pm::LONG cy, uint32_t rgb) {
    for (pm::LONG j = y; j < y + cy; ++j) {
      for (pm::LONG i = x; i < x + cx; ++i) Set(i, j, rgb);
    }
  }
  // Top and left edges take topLeft, bottom and right take bottomRight; the latter are drawn last,
  // so they own the bottom-left and top-right corners. Swapping the two colours turns a raised
  // edge into a sunken one.
  void Frame(pm::LONG x, pm::LONG y, pm::LONG cx, pm::LONG cy, uint32_t topLeft,
             uint32_t bottomRight) {
    Fill(x, y + cy - 1, cx, 1, topLeft);
    Fill(x, y, 1, cy, topLeft);
    Fill(x, y, cx, 1, bottomRight);
    Fill(x + cx - 1, y, 1, cy, bottomRight);
  }
  // Filled sets every point within r; otherwise only the ring where (r-1)² <= d² <= r², e.g. r 5
  // keeps d² from 16 to 25.
  void Circle(pm::LONG cx, pm::LONG cy, pm::LONG r, uint32_t rgb, bool filled) {
    for (pm::LONG j = -r; j <= r; ++j) {
      for (pm::LONG i = -r; i <= r; ++i) {
        pm::LONG d2 = i * i + j * j;
        if (d2 <= r * r && (filled || d2 >= (r - 1) * (r - 1))) Set(cx + i, cy + j, rgb);
      }
    }
  }
  // Text as blocks: each character a cell, each word one block in the middle of its cells. Lines
  // run from the top of the box; `centred` centres each line.
  void Text(const std::vector<std::string>& lines, pm::LONG x, pm::LONG top, pm::LONG width,
            bool centred, bool bold, uint32_t rgb) {
    pm::LONG cw = page_check::CharWidth(), lh = page_check::LineHeight();
    // Each line occupies y to y + lh, starting one line height below the box top.
    pm::LONG y = top - lh;
    for (const std::string& line : lines) {
      pm::LONG lineWidth = static_cast<pm::LONG>(line.size()) * cw;
      // Centring example: width 100, 8 characters at cw 6 gives lineWidth 48 and left x + 26.
      pm::LONG left = centred ? x + (width - lineWidth) / 2 : x;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') continue;
        pm::LONG cx = left + static_cast<pm::LONG>(i) * cw;
        bool lastOfWord = i + 1 == line.size() || line[i + 1] == ' ';
        // Cells of a word touch and fuse into one block; its last cell is 2 narrower, so words
        // stay apart even at a line's end.
        pm::LONG glyph = lastOfWord ? cw - 2 : cw;
        // Bold blocks are 2 pixels taller, and both kinds are centred vertically in the line.
        pm::LONG h = bold ? lh / 2 + 1 : lh / 2 - 1;
        Fill(cx, y + (lh - h) / 2, glyph, h, rgb);
      }
      y -= lh;
    }
  }

 private:
  RgbImage& image_;
};

void DrawControl(Painter& p, const pm::WindowInfo& w, pm::HWND hwnd) {
  const std::string& cls = w.className;
  uint32_t ink = w.enabled ? kInk : kDisabledInk;
  pm::LONG lh = page_check::LineHeight();
  std::string text = page_check::Shown(w.text);
  auto oneLine = std::vector<std::string>{text};
  if (cls == pm::WC_STATIC) {
    pm::ULONG kind = w.style & pm::SS_PRIMARYSTYLES;
    if (kind == pm::SS_BITMAP) {
      // The handle the static returns is looked up as a bitmap id; a missing bitmap or pixel
      // function is shown as a red frame.
      pm::ULONG id = static_cast<pm::ULONG>(pm::WinSendMsg(hwnd, pm::SM_QUERYHANDLE, 0, 0));
      const pm::BitmapResource* b = pm::FindBitmap(0, id);
      if (b == nullptr || b->pixel == nullptr) {
        p.Frame(w.x, w.y, w.cx, w.cy, 0xFF0000, 0xFF0000);
        return;
      }
      // From the control's top left corner.
      pm::LONG top = w.y + w.cy;
      // Row 0 of the bitmap is its bottom, placed cy rows below the control's top, so the picture
      // hangs from the top-left corner and any extra control height stays empty at the bottom.
      for (pm::LONG y = 0; y < b->cy; ++y) {
        for (pm::LONG x = 0; x < b->cx; ++x) p.Set(w.x + x, top - b->cy + y, b->pixel(x, y));
      }
      return;
    }
    if (kind == pm::SS_GROUPBOX) {
      // With a title, the frame's top runs through the middle of the title line.
      pm::LONG top = text.empty() ? w.y + w.cy - 1 : w.y + w.cy - lh / 2;
      p.Frame(w.x, w.y, w.cx, top - w.y + 1, kShade, kLight);
      // A second frame one pixel inside with the colours swapped gives an etched groove.
      p.Frame(w.x + 1, w.y + 1, w.cx - 2, top - w.y - 1, kLight, kShade);
      if (!text.empty()) {
        pm::LONG cw = page_check::CharWidth();
        // A face-coloured patch, one cell wider than the title and starting half a cell in, hides
        // the frame behind the title.
        p.Fill(w.x + cw / 2, w.y + w.cy - lh, static_cast<pm::LONG>(text.size() + 1) * cw, lh,
               kFace);
        p.Text(oneLine, w.x + cw, w.y + w.cy, w.cx, false, false, ink);
      }
      return;
    }
    if (kind == pm::SS_TEXT) {
      bool wrap = (w.style & pm::DT_WORDBREAK) != 0;
      // Word-wrapped statics break with the page checks' own measure, so the sketch shows the
      // lines the checks count.
      auto lines = wrap ? page_check::WrapWords(text, w.cx) : oneLine;
      p.Text(lines, w.x, w.y + w.cy, w.cx, (w.style & pm::DT_CENTER) != 0,
             w.font.find("Bold") != std::string::npos, ink);
    }
    return;
  }
  if (cls == pm::WC_BUTTON) {
    pm::ULONG kind = w.style & pm::BS_PRIMARYSTYLES;
    if (kind == pm::BS_PUSHBUTTON) {
      p.Fill(w.x, w.y, w.cx, w.cy, kFace);
      bool isDefault = (w.style & pm::BS_DEFAULT) != 0;
      // A default button gets a dark top-left edge as well, so its whole outline is dark.
      p.Frame(w.x, w.y, w.cx, w.cy, isDefault ? kDark : kLight, kDark);
      p.Frame(w.x + 1, w.y + 1, w.cx - 2, w.cy - 2, kLight, kShade);
      // The text top is chosen to centre one line: cy 24 and lh 16 give a top of y + 20, with the
      // line from y + 4 to y + 20.
      p.Text(oneLine, w.x, w.y + (w.cy + lh) / 2, w.cx, true, false, ink);
      return;
    }
    // The check state comes from the control itself, for radio buttons and check boxes alike.
    bool checked = pm::WinSendMsg(hwnd, pm::BM_QUERYCHECK, 0, 0) != 0;
    // The indicator is lh - 4 square and sits on the first text line, at the control's top.
    pm::LONG box = lh - 4;
    pm::LONG top = w.y + w.cy;
    if (kind == pm::BS_AUTORADIOBUTTON || kind == pm::BS_RADIOBUTTON) {
      p.Circle(w.x + box / 2 + 1, top - lh / 2, box / 2, kLight, true);
      p.Circle(w.x + box / 2 + 1, top - lh / 2, box / 2, kDark, false);
      // Checked radios get a solid dot of a quarter of the box's size, radius box / 4, inside the
      // white disc and dark ring.
      if (checked) p.Circle(w.x + box / 2 + 1, top - lh / 2, box / 4, kInk, true);
    } else {
      p.Fill(w.x + 1, top - lh + 2, box, box, kLight);
      p.Frame(w.x + 1, top - lh + 2, box, box, kDark, kDark);
      if (checked) p.Fill(w.x + 4, top - lh + 5, box - 6, box - 6, kInk);
    }
    pm::LONG room = w.cx - page_check::IndicatorWidth();
    // Text starts after the indicator width and wraps only when the control is at least two lines
    // tall.
    auto lines = w.cy >= 2 * lh ? page_check::WrapWords(text, room) : oneLine;
    p.Text(lines, w.x + page_check::IndicatorWidth(), top, room, false, false, ink);
    return;
  }
  // Entry fields, lists, containers, edit controls, sliders: a white well.
  if (cls == pm::WC_SLIDER) {
    pm::LONG mid = w.y + w.cy / 2;
    // A 6-pixel sunken shaft, centred vertically, inset by the shaft margin on each side.
    p.Fill(w.x + pm::kSliderShaftMargin, mid - 3, w.cx - 2 * pm::kSliderShaftMargin, 6, kLight);
    p.Frame(w.x + pm::kSliderShaftMargin, mid - 3, w.cx - 2 * pm::kSliderShaftMargin, 6, kShade,
            kLight);
    // The blue fill always covers the first third of the shaft, whatever the slider's value.
    p.Fill(w.x + pm::kSliderShaftMargin + 1, mid - 2, (w.cx - 2 * pm::kSliderShaftMargin) / 3, 4,
           0x3070C0);
    return;
  }
  // Every other class is drawn as a white sunken well.
  p.Fill(w.x, w.y, w.cx, w.cy, kLight);
  p.Frame(w.x, w.y, w.cx, w.cy, kShade, kLight);
  if (cls == pm::WC_MLE || cls == pm::WC_CONTAINER) {
    // A 16-pixel face strip along the inner right edge.
    p.Fill(w.x + w.cx - 17, w.y + 1, 16, w.cy - 2, kFace);
    if (cls == pm::WC_CONTAINER) p.Fill(w.x + 1, w.y + w.cy - lh - 3, w.cx - 18, 1, kShade);
  }
  if (cls == pm::WC_COMBOBOX) {
    // A square of the control's height at its right end, drawn raised.
    p.Fill(w.x + w.cx - w.cy, w.y + 1, w.cy - 1, w.cy - 2, kFace);
    p.Frame(w.x + w.cx - w.cy, w.y + 1, w.cy - 1, w.cy - 2, kLight, kDark);
  }
  if (cls == pm::WC_ENTRYFIELD || cls == pm::WC_COMBOBOX) {
    p.Text(oneLine, w.x + 4, w.y + (w.cy + lh) / 2, w.cx, false, false, ink);
  }
}

}  // namespace

RgbImage RenderDialog(pm::HWND dialog) {
  pm::WindowInfo frame;
  pm::QueryWindowInfo(dialog, &frame);
  // The image has the frame's size, filled with face grey before any child is drawn.
  RgbImage image(frame.cx, frame.cy, kFace);
  Painter p(image);
  p.Frame(0, 0, frame.cx, frame.cy, kLight, kDark);
  // Children are drawn in the order ChildWindows gives, later ones over earlier ones.
  for (pm::HWND child : pm::ChildWindows(dialog)) {
    pm::WindowInfo w;
    if (!pm::QueryWindowInfo(child, &w) || !w.visible) continue;
    if (w.id == pm::FID_TITLEBAR) {
      // The title bar is filled blue and shows the dialog's own text in bold white blocks, 24
      // pixels in.
      p.Fill(w.x, w.y, w.cx, w.cy, 0x1B4F8A);
      p.Text({frame.text}, w.x + 24, w.y + w.cy - 1, w.cx, false, true, 0xFFFFFF);
      continue;
    }
    DrawControl(p, w, child);
  }
  return image;
}

}  // namespace quarix::preview
