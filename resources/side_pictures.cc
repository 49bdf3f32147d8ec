// The side pictures. Each is the common background (a deep blue evening sky with a soft light
// behind the scene) and one object drawn in pale blues with a single warm accent.
#include "resources/side_pictures.h"

#include <algorithm>
#include <cmath>

namespace quarix {
namespace {

using art::Arc;
using art::Box;
using art::Canvas;
using art::Circle;
using art::Ellipse;
using art::Hex;
using art::Intersect;
using art::Linear;
using art::Point;
using art::Polygon;
using art::Rgb;
using art::Segment;
using art::Shape;
using art::Subtract;
using art::Union;

// The object stands in the upper part, beside the page's title and first lines.
constexpr Point kCentre{50, 92};

const Rgb kInk = Hex(0x0B1F3A);    // outlines
const Rgb kPaper = Hex(0xF4F8FC);  // light surfaces
const Rgb kPaperShade = Hex(0xC9D8E8);
const Rgb kScreenDark = Hex(0x0F3560);
const Rgb kScreenLight = Hex(0x2E7FC0);
const Rgb kGlow = Hex(0x7FCBFF);
const Rgb kGold = Hex(0xF2B632);
const Rgb kGoldDark = Hex(0xB9801A);
const Rgb kGreen = Hex(0x45C486);
const Rgb kGreenDark = Hex(0x1F8A57);

void Background(Canvas& c) {
  c.Fill(Linear({0, 0}, Hex(0x0A2344), {0, kSidePictureHeight}, Hex(0x23688C)));
  // Two faint beams rising to the right.
  c.Draw(Polygon({{-20, 275}, {10, 275}, {120, 40}, {100, 30}}), Hex(0xFFFFFF), 0.05f);
  c.Draw(Polygon({{20, 275}, {34, 275}, {120, 110}, {112, 100}}), Hex(0xFFFFFF), 0.04f);
  // Quiet waves near the bottom, like a signal fading out.
  for (int i = 0; i < 4; ++i) {
    float r = 70.0f + 16.0f * static_cast<float>(i);
    c.Draw(Arc({50, 330}, r, 1.4f, 60, 120), Hex(0x9FD8F0), 0.16f - 0.03f * static_cast<float>(i));
  }
  c.Glow(kCentre, 78, Hex(0x3C8FD0), 0.45f);
}

// A soft oval shadow on the ground under an object.
void GroundShadow(Canvas& c, float y, float halfWidth) {
  c.Shadow(Ellipse({50, y}, halfWidth, 4), 6, 0.35f);
}

// A monitor on a stand; `screen` paints the inside of the screen.
void Monitor(Canvas& c, const art::Paint& screen) {
  GroundShadow(c, 131, 26);
  Shape body = Box(14, 60, 86, 116, 5);
  c.Draw(Box(42, 114, 58, 126, 1), Linear({0, 114}, Hex(0x9DB2C8), {0, 126}, Hex(0x6F869E)));
  c.Draw(Box(30, 124, 70, 131, 3), Linear({0, 124}, Hex(0xC7D5E3), {0, 131}, Hex(0x8DA2B8)));
  c.Draw(art::Outline(Box(30, 124, 70, 131, 3), 1), kInk, 0.6f);
  c.Draw(body, Linear({0, 60}, Hex(0xE3ECF5), {0, 116}, Hex(0xA5B9CE)));
  c.Draw(art::Outline(body, 1.2f), kInk, 0.8f);
  Shape glass = Box(20, 66, 80, 107, 2);
  c.Draw(glass, screen);
  c.Draw(art::Outline(glass, 1), kInk, 0.7f);
  // A small power light.
  c.Draw(Circle({79, 111.5f}, 1.3f), kGreen);
}

art::Paint ScreenPaint(Rgb top, Rgb bottom) { return Linear({0, 66}, top, {0, 107}, bottom); }

// Welcome: a monitor glowing softly, the product's V on its screen.
void Welcome(Canvas& c) {
  c.Glow({50, 86}, 60, kGlow, 0.55f);
  Monitor(c, ScreenPaint(Hex(0x3C9BE0), Hex(0x1B5A96)));
  c.Glow({50, 86}, 30, Hex(0xBFE6FF), 0.35f);
  Shape v = Union(Segment({38, 75}, {50, 98}, 5), Segment({62, 75}, {50, 98}, 5));
  c.Draw(v, kPaper);
  c.Draw(Segment({62, 75}, {50, 98}, 2), kGold, 0.9f);
}

// Licence: a written page with a gold seal and ribbons.
void Licence(Canvas& c) {
  GroundShadow(c, 134, 28);
  Shape page = Polygon({{24, 48}, {66, 48}, {78, 60}, {78, 128}, {24, 128}});
  c.Draw(page, Linear({0, 48}, kPaper, {0, 128}, kPaperShade));
  c.Draw(Polygon({{66, 48}, {78, 60}, {66, 60}}), Hex(0xB5C7DA));
  c.Draw(art::Outline(page, 1.2f), kInk, 0.8f);
  for (int i = 0; i < 7; ++i) {
    float y = 66.0f + 7.0f * static_cast<float>(i);
    float end = (i == 6) ? 52.0f : (i == 0 ? 58.0f : 70.0f);
    c.Draw(Segment({31, y}, {end, y}, 1.6f), Hex(0x6F8AA6));
  }
  // The seal overlaps the lower right corner of the page.
  Point s{66, 116};
  c.Draw(Polygon({{58, 120}, {64, 120}, {60, 142}, {56, 137}, {52, 141}}), Hex(0xC8412F));
  c.Draw(Polygon({{68, 120}, {74, 120}, {80, 141}, {76, 137}, {72, 142}}), Hex(0xC8412F));
  c.Shadow(Circle({s.x + 1, s.y + 2}, 12), 3, 0.3f);
  c.Draw(Circle(s, 12.5f),
         Linear({s.x - 10, s.y - 10}, Hex(0xFFD766), {s.x + 10, s.y + 10}, kGoldDark));
  c.Draw(art::Outline(Circle(s, 8.5f), 1.2f), Hex(0xFFF1B8), 0.9f);
  c.Draw(art::Outline(Circle(s, 12.5f), 1), Hex(0x7A5210), 0.8f);
  c.Draw(Union(Segment({61.5f, 116.5f}, {64.5f, 119.5f}, 2),
               Segment({64.5f, 119.5f}, {70.5f, 112}, 2)),
         Hex(0xFFF6D6));
}

// An arrow head pointing along the direction from `from` to `tip`.
Shape ArrowHead(Point tip, Point from, float size) {
  float dx = tip.x - from.x, dy = tip.y - from.y;
  float len = std::max(0.001f, std::sqrt(dx * dx + dy * dy));
  dx /= len;
  dy /= len;
  Point base{tip.x - dx * size, tip.y - dy * size};
  return Polygon({tip,
                  {base.x - dy * size * 0.7f, base.y + dx * size * 0.7f},
                  {base.x + dy * size * 0.7f, base.y - dx * size * 0.7f}});
}

// Updates and options: a globe with two arrows circling it.
void Globe(Canvas& c) {
  GroundShadow(c, 134, 24);
  Point g = kCentre;
  float r = 27;
  Shape ball = Circle(g, r);
  c.Draw(ball, Linear({g.x - r, g.y - r}, Hex(0x58B4F0), {g.x + r, g.y + r}, Hex(0x1A5C99)));
  // Land in pale green, kept inside the globe.
  Shape land =
      Union(Ellipse({g.x - 9, g.y - 8}, 11, 8),
            Union(Ellipse({g.x + 11, g.y + 9}, 9, 11), Ellipse({g.x + 12, g.y - 14}, 6, 4)));
  c.Draw(Intersect(land, ball), Hex(0x8FD9A8), 0.9f);
  // Meridians and parallels.
  for (float k : {0.35f, 0.75f}) {
    c.Draw(Intersect(art::Outline(Ellipse(g, r * k, r), 0.9f), ball), kPaper, 0.45f);
  }
  c.Draw(Segment({g.x, g.y - r}, {g.x, g.y + r}, 0.9f), kPaper, 0.45f);
  for (float dy : {-14.0f, 0.0f, 14.0f}) {
    c.Draw(Intersect(Segment({g.x - r, g.y + dy}, {g.x + r, g.y + dy}, 0.9f), ball), kPaper, 0.45f);
  }
  c.Draw(art::Outline(ball, 1.2f), kInk, 0.8f);
  c.Glow({g.x - 10, g.y - 12}, 14, Hex(0xFFFFFF), 0.25f);
  // Two arrows round the globe: fetch and return.
  float ar = 36;
  c.Draw(Arc(g, ar, 3.2f, 30, 150), kGold);
  c.Draw(ArrowHead({g.x + ar * 0.866f + 1.5f, g.y - ar * 0.5f + 5},
                   {g.x + ar * 0.7f, g.y - ar * 0.72f}, 8),
         kGold);
  c.Draw(Arc(g, ar, 3.2f, 210, 330), kPaper, 0.9f);
  c.Draw(ArrowHead({g.x - ar * 0.866f - 1.5f, g.y + ar * 0.5f - 5},
                   {g.x - ar * 0.7f, g.y + ar * 0.72f}, 8),
         kPaper, 0.9f);
}

// Installation type: one path that divides into two, the recommended one in gold.
void TwoPaths(Canvas& c) {
  GroundShadow(c, 138, 16);
  Point fork{50, 104};
  Shape left = Union(Segment(fork, {30, 72}, 8), ArrowHead({22, 58}, {30, 72}, 16));
  Shape right = Union(Segment(fork, {70, 72}, 8), ArrowHead({78, 58}, {70, 72}, 16));
  Shape stem = Union(Polygon({{41, 138}, {59, 138}, {54, 104}, {46, 104}}), Circle(fork, 4));
  c.Draw(right, Hex(0xA9D4F2));
  c.Draw(art::Outline(right, 1), kInk, 0.45f);
  c.Draw(left, Linear({50, 104}, kGoldDark, {22, 58}, Hex(0xFFD766)));
  c.Draw(art::Outline(left, 1), kInk, 0.45f);
  c.Draw(stem, Linear({0, 104}, kPaper, {0, 138}, kPaperShade));
  c.Draw(art::Outline(stem, 1), kInk, 0.45f);
  // Dashes down the middle of the path.
  for (int i = 0; i < 3; ++i) {
    float y = 112.0f + 9.0f * static_cast<float>(i);
    c.Draw(Segment({50, y}, {50, y + 4}, 1.6f), Hex(0x8FA4BA));
  }
}

// Destination: an open folder with a sheet going in.
void Folder(Canvas& c) {
  GroundShadow(c, 130, 30);
  c.Draw(Box(20, 60, 46, 72, 3), Hex(0xD99A1E));
  Shape back = Box(20, 66, 80, 124, 3);
  c.Draw(back, Linear({0, 66}, Hex(0xE8A92A), {0, 124}, Hex(0xB97B12)));
  c.Draw(art::Outline(Union(back, Box(20, 60, 46, 72, 3)), 1), kInk, 0.6f);
  // A sheet dropping in.
  Shape sheet = Box(34, 46, 66, 96, 1);
  c.Draw(sheet, Linear({0, 46}, kPaper, {0, 96}, kPaperShade));
  c.Draw(art::Outline(sheet, 1), kInk, 0.6f);
  for (int i = 0; i < 4; ++i) {
    float y = 54.0f + 6.0f * static_cast<float>(i);
    c.Draw(Segment({39, y}, {61, y}, 1.4f), Hex(0x7F98B2));
  }
  Shape front = Polygon({{16, 84}, {84, 84}, {80, 124}, {20, 124}});
  c.Draw(front, Linear({0, 84}, Hex(0xFFD45A), {0, 124}, Hex(0xE9A623)));
  c.Draw(art::Outline(front, 1.1f), kInk, 0.7f);
  c.Draw(Segment({22, 88}, {78, 88}, 1), Hex(0xFFF0B0), 0.8f);
  // The way in.
  c.Draw(Segment({50, 20}, {50, 34}, 3.5f), kPaper, 0.9f);
  c.Draw(ArrowHead({50, 42}, {50, 20}, 9), kPaper, 0.9f);
}

// Ready: a clipboard with every item ticked.
void Checklist(Canvas& c) {
  GroundShadow(c, 136, 28);
  Shape board = Box(22, 48, 78, 132, 4);
  c.Draw(board, Linear({0, 48}, Hex(0x3F7FB5), {0, 132}, Hex(0x25557F)));
  c.Draw(art::Outline(board, 1.2f), kInk, 0.8f);
  c.Draw(Box(28, 56, 72, 126, 1), Linear({0, 56}, kPaper, {0, 126}, kPaperShade));
  c.Draw(Box(38, 43, 62, 56, 3), Linear({0, 43}, Hex(0xE2E9F0), {0, 56}, Hex(0x9FB1C4)));
  c.Draw(art::Outline(Box(38, 43, 62, 56, 3), 1), kInk, 0.7f);
  c.Draw(Circle({50, 47.5f}, 2), kInk, 0.7f);
  for (int i = 0; i < 4; ++i) {
    float y = 70.0f + 14.0f * static_cast<float>(i);
    c.Draw(art::Outline(Box(33, y - 4, 41, y + 4, 1), 1.2f), Hex(0x5D7893));
    c.Draw(Segment({46, y}, {i % 2 ? 60.0f : 66.0f, y}, 2), Hex(0x7F98B2));
    Shape tick =
        Union(Segment({34, y}, {37, y + 3}, 2.2f), Segment({37, y + 3}, {43, y - 5}, 2.2f));
    c.Draw(tick, kGreenDark);
  }
}

// Progress: a driver chip settling into the monitor, which shows a filling bar.
void Installing(Canvas& c) {
  Monitor(c, ScreenPaint(kScreenLight, kScreenDark));
  // The progress bar on the screen.
  c.Draw(Box(27, 92, 73, 99, 2), Hex(0x0A2344), 0.7f);
  c.Draw(Box(28, 93, 56, 98, 1.5f), Linear({28, 0}, kGreen, {56, 0}, Hex(0x8BE8B8)));
  // The chip above, with its pins, and its path down into the screen.
  for (int i = 0; i < 3; ++i) {
    float y = 49.0f + 4.0f * static_cast<float>(i);
    c.Draw(Segment({50, y}, {50, y + 1.5f}, 2), kGlow, 0.5f + 0.15f * static_cast<float>(i));
  }
  Shape chip = Box(38, 22, 62, 44, 2);
  for (int i = 0; i < 4; ++i) {
    float t = 26.0f + 5.0f * static_cast<float>(i);
    c.Draw(Box(33, t, 38, t + 2, 0.5f), Hex(0xC9D3DD));
    c.Draw(Box(62, t, 67, t + 2, 0.5f), Hex(0xC9D3DD));
  }
  c.Draw(chip, Linear({38, 22}, Hex(0x3A4B5E), {62, 44}, Hex(0x1A2633)));
  c.Draw(art::Outline(chip, 1), Hex(0x8FA4BA), 0.8f);
  c.Draw(Box(44, 28, 56, 38, 1), kGold, 0.9f);
  c.Draw(Circle({41.5f, 25.5f}, 1.2f), Hex(0x8FA4BA));
  c.Glow({50, 33}, 26, kGlow, 0.25f);
}

// Finish: the monitor with a green tick.
void Done(Canvas& c) {
  c.Glow({50, 86}, 58, Hex(0x8FE8C0), 0.35f);
  Monitor(c, ScreenPaint(Hex(0x3C9BE0), Hex(0x1B5A96)));
  Shape tick = Union(Segment({35, 86}, {46, 97}, 7), Segment({46, 97}, {66, 74}, 7));
  c.Shadow(Union(Segment({36, 88}, {47, 99}, 7), Segment({47, 99}, {67, 76}, 7)), 2, 0.4f);
  c.Draw(tick, kGreen);
  c.Draw(Union(Segment({35, 86}, {46, 97}, 2), Segment({46, 97}, {66, 74}, 2)), Hex(0xB8F5D6),
         0.7f);
}

}  // namespace

art::IndexedImage DrawSidePicture(unsigned id) {
  Canvas c(kSidePictureWidth, kSidePictureHeight);
  Background(c);
  switch (id) {
    case 316:
      Welcome(c);
      break;
    case 317:
      Licence(c);
      break;
    case 318:
      Globe(c);
      break;
    case 319:
      TwoPaths(c);
      break;
    case 320:
      Folder(c);
      break;
    case 321:
      Checklist(c);
      break;
    case 322:
      Installing(c);
      break;
    case 323:
      Done(c);
      break;
    default:
      break;
  }
  return art::Reduce(c);
}

}  // namespace quarix
