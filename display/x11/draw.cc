/*
 * Implements the drawing helpers on FLTK's fl_draw: two free font slots for the regular and bold
 * faces, bevel lines, labels with an underlined mnemonic, aligned blocks of text, and message box
 * icons. The images of resources come from ImageOf. It renders a resource's pixel function once at
 * its natural size into an RGB image, and caches that image and any scaled copies in a map keyed
 * by the resource pointer and the size. The cache is never emptied, so any image pointer handed
 * out stays valid.
 */
#include "display/x11/draw.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "pm/resources.h"

namespace quarix_display::x11 {
namespace {

constexpr Fl_Font kRegular = FL_FREE_FONT;
constexpr Fl_Font kBold = FL_FREE_FONT + 1;

// Images by (resource, width, height); they live as long as the display.
std::map<std::tuple<const void*, int, int>, std::unique_ptr<Fl_Image>>& Images() {
  // The map is allocated on the heap and never deleted, so cached images are not destroyed during
  // static destruction.
  static auto* images = new std::map<std::tuple<const void*, int, int>, std::unique_ptr<Fl_Image>>;
  return *images;
}

// An RGB image of a resource's pixel function (origin bottom left, grey when the function is
// missing), scaled to w x h.
Fl_Image* ImageOf(const void* key, pm::LONG cx, pm::LONG cy, pm::PixelFunction pixel, int w,
                  int h) {
  if (cx <= 0 || cy <= 0 || w <= 0 || h <= 0) return nullptr;
  auto& images = Images();
  // A cached image of the asked size returns at once. Scaled copies have their own keys beside the
  // natural-size image.
  auto it = images.find({key, w, h});
  if (it != images.end()) return it->second.get();
  auto natural = images.find({key, cx, cy});
  if (natural == images.end()) {
    auto* bits = new uchar[static_cast<size_t>(cx) * cy * 3];
    for (pm::LONG row = 0; row < cy; ++row) {
      for (pm::LONG col = 0; col < cx; ++col) {
        // Row 0 of the FLTK image is its top, while the pixel function counts from the bottom, so
        // the rows are flipped. Example: with cy 32, image row 0 reads y 31. Without a pixel
        // function every pixel is grey.
        uint32_t rgb = pixel ? pixel(col, cy - 1 - row) : 0xC0C0C0;
        uchar* p = bits + (static_cast<size_t>(row) * cx + col) * 3;
        p[0] = static_cast<uchar>(rgb >> 16);
        p[1] = static_cast<uchar>(rgb >> 8);
        p[2] = static_cast<uchar>(rgb);
      }
    }
    auto image = std::make_unique<Fl_RGB_Image>(bits, cx, cy, 3);
    // alloc_array tells FLTK to free bits itself, with delete[].
    image->alloc_array = 1;  // the image frees the pixels
    natural = images.emplace(std::make_tuple(key, cx, cy), std::move(image)).first;
  }
  // When the asked size is the natural size, the natural image is returned rather than a second
  // copy.
  if (w == cx && h == cy) return natural->second.get();
  // copy(w, h) builds a new scaled image, and the cache becomes its owner.
  std::unique_ptr<Fl_Image> scaled(natural->second->copy(w, h));
  return images.emplace(std::make_tuple(key, w, h), std::move(scaled)).first->second.get();
}

}  // namespace

void SetUpFonts() {
  // The first character selects the weight; fontconfig picks the closest face when DejaVu Sans is
  // missing.
  Fl::set_font(kRegular, " DejaVu Sans");
  Fl::set_font(kBold, "BDejaVu Sans");
}

// Example: 10 points gives 13.33, which rounds to 13 pixels; 9 points gives exactly 12.
int PixelSize(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

void UseFont(const FontSpec& font) {
  fl_font(font.bold ? kBold : kRegular, PixelSize(font.points));
}

void MeasureDialogFont(int* averageCharWidth, int* lineHeight) {
  UseFont(FontSpec{});
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The width of all 52 letters is divided by 52 and rounded. Example: 364 pixels gives 7.
  double width = fl_width(kLetters, 52);
  *averageCharWidth = static_cast<int>(std::lround(width / 52));
  *lineHeight = fl_height();
}

void DrawRaised(int x, int y, int w, int h) {
  fl_color(kLight);
  // Top and left edges are lit, bottom and right edges shaded, and the lines stop short so the
  // corners do not overlap. DrawSunken swaps the two colours.
  fl_xyline(x, y, x + w - 2);
  fl_yxline(x, y, y + h - 2);
  fl_color(kShadow);
  fl_xyline(x + 1, y + h - 1, x + w - 1);
  fl_yxline(x + w - 1, y + 1, y + h - 1);
}

void DrawSunken(int x, int y, int w, int h) {
  fl_color(kShadow);
  fl_xyline(x, y, x + w - 2);
  fl_yxline(x, y, y + h - 2);
  fl_color(kLight);
  fl_xyline(x + 1, y + h - 1, x + w - 1);
  fl_yxline(x + w - 1, y + 1, y + h - 1);
}

void DrawLabel(const std::string& label, int x, int baseline) {
  int underline = -1;
  std::string text = StripMnemonic(ToUtf8(label), &underline);
  fl_draw(text.c_str(), static_cast<int>(text.size()), x, baseline);
  // underline is a byte offset into the stripped text. fl_utf8len1 gives the byte length of the
  // character there, so a multibyte character is underlined in full. An invalid lead byte counts
  // as one byte.
  if (underline >= 0 && underline < static_cast<int>(text.size())) {
    int n = fl_utf8len1(text[underline]);
    if (n < 1) n = 1;
    int ux = x + static_cast<int>(fl_width(text.c_str(), underline));
    int uw = static_cast<int>(fl_width(text.c_str() + underline, n));
    // The underline spans the character's width, one pixel below the baseline.
    fl_xyline(ux, baseline + 1, ux + uw - 1);
  }
}

int LabelWidth(const std::string& label) {
  std::string text = StripMnemonic(ToUtf8(label));
  return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())));
}

void DrawTextBlock(const std::string& text, int x, int y, int w, int h, pm::ULONG dtFlags,
                   bool wrap) {
  std::string utf8 = ToUtf8(text);
  if (dtFlags & 0x2000) utf8 = StripMnemonic(utf8);  // DT_MNEMONIC
  std::vector<std::string> lines = LayoutLines(utf8, w, wrap, [](std::string_view s) {
    // Widths are rounded up so that no line the layout keeps is wider than w once drawn.
    return static_cast<int>(std::ceil(fl_width(s.data(), static_cast<int>(s.size()))));
  });
  int lineH = fl_height();
  int total = lineH * static_cast<int>(lines.size());
  int top = y;
  // DT_BOTTOM is tested last, so it wins over DT_VCENTER. Text taller than the box starts above
  // it, and the clip cuts it.
  if (dtFlags & 0x0400) top = y + (h - total) / 2;  // DT_VCENTER
  if (dtFlags & 0x0800) top = y + h - total;        // DT_BOTTOM
  fl_push_clip(x, y, w, h);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int lw = static_cast<int>(fl_width(line.c_str(), static_cast<int>(line.size())));
    int lx = x;
    if (dtFlags & 0x0100) lx = x + (w - lw) / 2;  // DT_CENTER
    if (dtFlags & 0x0200) lx = x + w - lw;        // DT_RIGHT
    // Line i's baseline lies i line heights below top, one line height down, less the descent.
    int baseline = top + lineH * static_cast<int>(i) + lineH - fl_descent();
    fl_draw(line.c_str(), static_cast<int>(line.size()), lx, baseline);
  }
  fl_pop_clip();
}

Fl_Image* BitmapImage(pm::ULONG id) {
  const pm::BitmapResource* bitmap = pm::FindBitmap(0, id);
  if (bitmap == nullptr) return nullptr;
  return ImageOf(bitmap, bitmap->cx, bitmap->cy, bitmap->pixel, bitmap->cx, bitmap->cy);
}

Fl_Image* PointerImage(pm::HPOINTER pointer, int w, int h) {
  const pm::PointerResource* resource = pm::PointerFromHandle(pointer);
  if (resource == nullptr) return nullptr;
  return ImageOf(resource, resource->cx, resource->cy, resource->pixel, w, h);
}

void DrawMessageBoxIcon(pm::ULONG style, int x, int y) {
  const char* mark = nullptr;
  // Only the icon bits (0x00F0) of the style choose the icon. Any other value draws nothing.
  switch (style & 0x00F0) {
    case 0x0010:  // MB_ICONQUESTION
      fl_color(0x2060C000);
      fl_pie(x, y, 32, 32, 0, 360);
      mark = "?";
      break;
    case 0x0020:  // MB_WARNING
      fl_color(0xF0C00000);
      fl_polygon(x + 16, y + 1, x + 31, y + 30, x + 1, y + 30);
      fl_color(kDark);
      fl_loop(x + 16, y + 1, x + 31, y + 30, x + 1, y + 30);
      mark = "!";
      break;
    case 0x0030:  // MB_INFORMATION
      fl_color(0x2060C000);
      fl_pie(x, y, 32, 32, 0, 360);
      mark = "i";
      break;
    case 0x0040:  // MB_ERROR
      fl_color(0xC0202000);
      fl_pie(x, y, 32, 32, 0, 360);
      mark = "!";
      break;
    default:
      return;
  }
  fl_font(kBold, 20);
  // The warning triangle gets a dark mark; the discs get a white one.
  fl_color((style & 0x00F0) == 0x0020 ? kDark : FL_WHITE);
  int mw = static_cast<int>(fl_width(mark));
  fl_draw(mark, x + (32 - mw) / 2, y + 16 + (fl_height() / 2) - fl_descent() + 2);
}

}  // namespace quarix_display::x11
