// Icons in the style of the side pictures, drawn with a dark outline so that they read on light and
// dark backgrounds alike and at the small size of a container's mini icons.
#include "resources/pointer_art.h"

namespace quarix {
namespace {

using art::Box;
using art::Canvas;
using art::Circle;
using art::Hex;
using art::Linear;
using art::Outline;
using art::Polygon;
using art::Segment;
using art::Shape;
using art::Union;

const art::Rgb kInk = Hex(0x0B1F3A);

// The installer: a monitor with a gold arrow coming down into its screen.
void InstallerIcon(Canvas& c) {
  Shape body = Box(1.5f, 8.5f, 30.5f, 26.5f, 2.5f);
  c.Draw(Box(11, 26, 21, 31, 1), Linear({0, 26}, Hex(0xA9BCCF), {0, 31}, Hex(0x6F869E)));
  c.Draw(Outline(Box(11, 26, 21, 31, 1), 1), kInk);
  c.Draw(body, Linear({0, 8}, Hex(0xE3ECF5), {0, 27}, Hex(0xA5B9CE)));
  c.Draw(Outline(body, 1), kInk);
  Shape screen = Box(4.5f, 11.5f, 27.5f, 23.5f, 1);
  c.Draw(screen, Linear({0, 11}, Hex(0x3C9BE0), {0, 24}, Hex(0x14497E)));
  c.Draw(Outline(screen, 1), kInk, 0.6f);
  Shape arrow = Union(Box(14, 1.5f, 18, 11), Polygon({{9.5f, 10}, {22.5f, 10}, {16, 19}}));
  c.Draw(arrow, Linear({0, 1}, Hex(0xFFD766), {0, 19}, Hex(0xE09A1A)));
  c.Draw(Outline(arrow, 1), Hex(0x6B4A0E));
}

// A document: a page with a folded corner and lines of text.
void DocumentIcon(Canvas& c) {
  Shape page = Polygon({{6.5f, 1.5f}, {19.5f, 1.5f}, {26.5f, 8.5f}, {26.5f, 30.5f}, {6.5f, 30.5f}});
  c.Draw(page, Linear({0, 1}, Hex(0xFFFFFF), {0, 31}, Hex(0xD7E3EF)));
  c.Draw(Polygon({{19.5f, 1.5f}, {26.5f, 8.5f}, {19.5f, 8.5f}}), Hex(0xB5C7DA));
  c.Draw(Outline(page, 1), kInk);
  c.Draw(Segment({19.5f, 1.5f}, {19.5f, 8.5f}, 1), kInk, 0.8f);
  c.Draw(Segment({19.5f, 8.5f}, {26.5f, 8.5f}, 1), kInk, 0.8f);
  for (int i = 0; i < 6; ++i) {
    float y = 12.5f + 3.0f * static_cast<float>(i);
    float end = i == 5 ? 17.5f : 22.5f;
    c.Draw(Segment({10.5f, y}, {end, y}, 1.2f), Hex(0x5D7893));
  }
}

// A folder: back with its tab, a sheet peeking out, the front.
void FolderIcon(Canvas& c) {
  Shape tab = Box(2.5f, 4.5f, 13.5f, 10.5f, 1.5f);
  Shape back = Box(2.5f, 7.5f, 29.5f, 28.5f, 1.5f);
  c.Draw(Union(tab, back), Hex(0xD99A1E));
  c.Draw(Outline(Union(tab, back), 1), kInk);
  c.Draw(Box(6, 10, 26, 20), Hex(0xF4F8FC));
  c.Draw(Outline(Box(6, 10, 26, 20), 1), Hex(0x7F98B2));
  Shape front = Polygon({{1.5f, 14.5f}, {30.5f, 14.5f}, {29.5f, 28.5f}, {2.5f, 28.5f}});
  c.Draw(front, Linear({0, 14}, Hex(0xFFD45A), {0, 29}, Hex(0xE9A623)));
  c.Draw(Outline(front, 1), kInk);
}

}  // namespace

art::IndexedImage DrawPointer(unsigned id) {
  Canvas c(kPointerSize, kPointerSize);
  switch (id) {
    case 261:
      InstallerIcon(c);
      break;
    case 380:
      DocumentIcon(c);
      break;
    case 381:
      FolderIcon(c);
      break;
    default:
      break;
  }
  return art::Reduce(c, /*masked=*/true);
}

}  // namespace quarix
