// Soft shapes, painting and the reduction to 256 colours.
#include "resources/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace quarix::art {
namespace {

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Distance from p to the segment a-b.
float SegmentDistance(Point p, Point a, Point b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  // t is the projection of p onto the segment as a fraction of its length, clamped so that points
  // beyond an end measure to that end; a zero-length segment measures to a. Example: a=(0,0),
  // b=(10,0), p=(15,3) gives t=1.5, clamped to 1, so the distance to (10,0) is sqrt(25+9), about
  // 5.83.
  float t = len2 > 0 ? Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2) : 0;
  return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Angle of p around c in degrees, 0 to 360, counter-clockwise on screen (y grows downwards).
float AngleAround(Point c, Point p) {
  // The y difference is taken as c.y - p.y so that a point above c on screen gives a positive
  // angle: straight above is 90. atan2 returns -180 to 180, and negative results are moved up by
  // 360.
  float a = std::atan2(c.y - p.y, p.x - c.x) * 180.0f / std::numbers::pi_v<float>;
  return a < 0 ? a + 360 : a;
}

Point OnCircle(Point c, float radius, float degrees) {
  float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  // Subtracting the sine term puts 90 degrees above the centre, matching AngleAround.
  return {c.x + radius * std::cos(rad), c.y - radius * std::sin(rad)};
}

struct Colour8 {
  int r, g, b;
};

// Channels are clamped before scaling, so colours pushed above 1 by Glow saturate at 255.
Colour8 To8(Rgb c) {
  return {static_cast<int>(std::lround(Clamp01(c.r) * 255)),
          static_cast<int>(std::lround(Clamp01(c.g) * 255)),
          static_cast<int>(std::lround(Clamp01(c.b) * 255))};
}

uint32_t Pack(Colour8 c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b);
}

// Channel 0 is red (bits 16 to 23), 1 green and 2 blue, the layout Pack writes.
int Channel(uint32_t rgb, int channel) { return (rgb >> (16 - 8 * channel)) & 0xFF; }

// A box of the median cut: colours with their pixel counts.
using ColourCounts = std::vector<std::pair<uint32_t, int>>;

// Returns the channel with the largest max-min spread and writes that spread to range. Range
// starts at -1 so that a box whose spreads are all 0 still returns channel 0; ties keep the lower
// channel.
int WidestChannel(const ColourCounts& box, int* range) {
  int best = 0;
  *range = -1;
  for (int ch = 0; ch < 3; ++ch) {
    int lo = 255, hi = 0;
    for (const auto& [rgb, n] : box) {
      lo = std::min(lo, Channel(rgb, ch));
      hi = std::max(hi, Channel(rgb, ch));
    }
    if (hi - lo > *range) {
      *range = hi - lo;
      best = ch;
    }
  }
  return best;
}

// Per-channel mean weighted by pixel counts, rounded to the nearest 8-bit value.
uint32_t MeanColour(const ColourCounts& box) {
  double sum[3] = {0, 0, 0};
  double total = 0;
  for (const auto& [rgb, n] : box) {
    for (int ch = 0; ch < 3; ++ch) sum[ch] += static_cast<double>(Channel(rgb, ch)) * n;
    total += n;
  }
  Colour8 c{static_cast<int>(std::lround(sum[0] / total)),
            static_cast<int>(std::lround(sum[1] / total)),
            static_cast<int>(std::lround(sum[2] / total))};
  return Pack(c);
}

// At most `limit` colours that stand for all colours of `counts`.
std::vector<uint32_t> MedianCut(ColourCounts counts, size_t limit) {
  // When the distinct colours already fit, they are returned unchanged in the order of counts, so
  // no colour is approximated.
  if (counts.size() <= limit) {
    std::vector<uint32_t> exact;
    for (const auto& [rgb, n] : counts) exact.push_back(rgb);
    return exact;
  }
  // Starts from one box holding every colour and splits one box per round until there are limit
  // boxes or none can be split.
  std::vector<ColourCounts> boxes{std::move(counts)};
  while (boxes.size() < limit) {
    // Split the box whose colours spread widest, weighted a little by how many pixels it holds, so
    // that large smooth areas get the finer steps.
    size_t pick = boxes.size();
    double bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() < 2) continue;
      int range;
      WidestChannel(boxes[i], &range);
      double pixels = 0;
      for (const auto& entry : boxes[i]) pixels += entry.second;
      // Example: a spread of 100 over 400 pixels scores 100*20 = 2000, beating a spread of 150
      // over 100 pixels, which scores 1500.
      double score = static_cast<double>(range) * std::sqrt(pixels);
      if (score > bestScore) {
        bestScore = score;
        pick = i;
      }
    }
    // Only boxes of one colour are left, so no further split can help.
    if (pick == boxes.size()) break;
    ColourCounts box = std::move(boxes[pick]);
    int range;
    int ch = WidestChannel(box, &range);
    // Sorting along the widest channel lets a single index cut the box on that channel.
    std::sort(box.begin(), box.end(), [ch](const auto& a, const auto& b) {
      return Channel(a.first, ch) < Channel(b.first, ch);
    });
    long total = 0;
    for (const auto& entry : box) total += entry.second;
    long seen = 0;
    // The cut is the first point where the running pixel count reaches half the total, so the
    // halves share pixels rather than colours. It always stays between 1 and size-1, so both
    // halves keep a colour. Example: counts 5,1,1,1 give a total of 8; after the first entry
    // seen=5 and 10>=8, so the split is {5} and {1,1,1}.
    size_t cut = 1;
    for (size_t i = 0; i + 1 < box.size(); ++i) {
      seen += box[i].second;
      cut = i + 1;
      if (seen * 2 >= total) break;
    }
    // The first half takes the picked box's place and the second is appended, so boxes grows by
    // one each round.
    boxes[pick] = ColourCounts(box.begin(), box.begin() + static_cast<long>(cut));
    boxes.push_back(ColourCounts(box.begin() + static_cast<long>(cut), box.end()));
  }
  std::vector<uint32_t> palette;
  // Each entry is a weighted mean, so it may be a colour that no pixel has.
  for (const ColourCounts& box : boxes) palette.push_back(MeanColour(box));
  return palette;
}

// The entry among the first `count` of the palette closest to c.
uint8_t Nearest(const std::vector<uint32_t>& palette, size_t count, Colour8 c) {
  int best = 0;
  // -1 marks that no entry has been measured yet; strict < keeps the earlier entry on ties.
  long bestDist = -1;
  for (size_t i = 0; i < count; ++i) {
    long dr = Channel(palette[i], 0) - c.r, dg = Channel(palette[i], 1) - c.g,
         db = Channel(palette[i], 2) - c.b;
    // Green counts most for the eye, blue least.
    long dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (bestDist < 0 || dist < bestDist) {
      bestDist = dist;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

Rgb Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Shape Circle(Point centre, float radius) {
  // Exact signed distance: -radius at the centre, 0 on the circle.
  return [=](Point p) { return Length(p.x - centre.x, p.y - centre.y) - radius; };
}

Shape Ellipse(Point centre, float rx, float ry) {
  return [=](Point p) {
    float x = p.x - centre.x, y = p.y - centre.y;
    // k0 is the scaled radius (1 on the ellipse) and k1 the length of its gradient, so
    // k0*(k0-1)/k1 approximates the distance. For rx=ry=r at distance d it gives exactly d-r. At
    // the centre k1 is 0, so the smaller half-axis is used as the depth.
    float k0 = Length(x / rx, y / ry);
    float k1 = Length(x / (rx * rx), y / (ry * ry));
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
  };
}

Shape Box(float left, float top, float right, float bottom, float radius) {
  float cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The half-extents shrink by radius; the distance to that inner box minus radius rounds the
  // corners.
  float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  return [=](Point p) {
    float qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    // Outside, the first term measures how far p lies past the inner box; inside, the second is
    // minus the distance to the nearest side. Example: box 0..10 on both axes, radius 0, point
    // (5,5) gives -5.
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
  };
}

Shape Segment(Point a, Point b, float width) {
  return [=](Point p) { return SegmentDistance(p, a, b) - width / 2; };
}

Shape Polygon(std::vector<Point> corners) {
  // The shoelace sum is positive when the corners turn clockwise on screen. Example:
  // (0,0),(10,0),(10,10),(0,10) gives 200. Reversing a negative order gives the clockwise turn
  // that the sign at the edge test needs.
  float area = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % corners.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(corners.begin(), corners.end());
  return [corners = std::move(corners)](Point p) {
    // Inside: the largest signed distance to the edges; outside: the distance to the boundary.
    float inside = -1e9f;
    float outside = 1e9f;
    bool out = false;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % corners.size()];
      float ex = b.x - a.x, ey = b.y - a.y;
      float len = Length(ex, ey);
      // Repeated corners make zero-length edges, which are skipped so that nothing is divided by
      // zero.
      if (len == 0) continue;
      // With the corners turning clockwise on screen, this is positive outside the edge.
      float d = ((p.x - a.x) * ey - (p.y - a.y) * ex) / len;
      if (d > 0) out = true;
      inside = std::max(inside, d);
      outside = std::min(outside, SegmentDistance(p, a, b));
    }
    // Outside, the largest line distance underestimates near corners, so the exact distance to the
    // nearest edge is used instead. Example: for that square, (15,-5) has line distances of 5 and
    // 5 but lies 7.07 from the corner.
    return out ? outside : inside;
  };
}

Shape Arc(Point centre, float radius, float width, float from, float to) {
  // The span is how far the arc runs counter-clockwise, in [0, 360); the added 720 keeps fmod's
  // argument positive. Example: from 300 to 60 gives 480 mod 360 = 120.
  float span = std::fmod(to - from + 720.0f, 360.0f);
  // The end points are the centres of the round caps.
  Point a = OnCircle(centre, radius, from), b = OnCircle(centre, radius, to);
  return [=](Point p) {
    float along = std::fmod(AngleAround(centre, p) - from + 720.0f, 360.0f);
    // Within the span the distance is measured to the circle; outside it, to the nearer end point.
    if (along <= span) {
      return std::fabs(Length(p.x - centre.x, p.y - centre.y) - radius) - width / 2;
    }
    return std::min(Length(p.x - a.x, p.y - a.y), Length(p.x - b.x, p.y - b.y)) - width / 2;
  };
}

Shape Outline(Shape shape, float width) {
  // fabs turns the shape into the distance to its edge, so the band lies width/2 to each side.
  return [=](Point p) { return std::fabs(shape(p)) - width / 2; };
}

Shape Union(Shape a, Shape b) {
  return [=](Point p) { return std::min(a(p), b(p)); };
}

Shape Subtract(Shape a, Shape cut) {
  // Inside only where inside a and outside cut; the zero level stays on the combined edge.
  return [=](Point p) { return std::max(a(p), -cut(p)); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](Point p) { return std::max(a(p), b(p)); };
}

Paint Solid(Rgb colour) {
  return [=](Point) { return colour; };
}

Paint Linear(Point p, Rgb a, Point q, Rgb b) {
  float dx = q.x - p.x, dy = q.y - p.y;
  float len2 = dx * dx + dy * dy;
  return [=](Point at) {
    // The same clamped projection as SegmentDistance: colour stays a before p and b beyond q, and
    // coincident points give a everywhere.
    float t = len2 > 0 ? Clamp01(((at.x - p.x) * dx + (at.y - p.y) * dy) / len2) : 0;
    return Mix(a, b, t);
  };
}

// Pixels start black and coverage starts at 0, so nothing counts as drawn until painted.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width * height)),
      coverage_(static_cast<size_t>(width * height), 0.0f) {}

void Canvas::Fill(const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      pixels_[y * width_ + x] = paint({x + 0.5f, y + 0.5f});
      coverage_[y * width_ + x] = 1;
    }
  }
}

void Canvas::Draw(const Shape& shape, const Paint& paint, float opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Point p{x + 0.5f, y + 0.5f};
      // The distance maps to a one-pixel ramp: -0.5 or less is full, +0.5 or more is none, and 0
      // on the edge is half. Example: d=0.2 gives 0.3 times opacity.
      float c = Clamp01(0.5f - shape(p)) * opacity;
      if (c <= 0) continue;
      Rgb& px = pixels_[y * width_ + x];
      px = Mix(px, paint(p), c);
      float& cov = coverage_[y * width_ + x];
      // Coverage builds up like alpha over: 0.5 then 0.5 gives 0.75.
      cov += (1 - cov) * c;
    }
  }
}

void Canvas::Glow(Point centre, float radius, Rgb colour, float strength) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float t = Length(x + 0.5f - centre.x, y + 0.5f - centre.y) / radius;
      if (t >= 1) continue;
      // Quadratic falloff: halfway out gives a quarter of strength. Light is added rather than
      // mixed and coverage is untouched, so glow alone never uncovers a masked pixel.
      float k = (1 - t) * (1 - t) * strength;
      Rgb& px = pixels_[y * width_ + x];
      px = {px.r + colour.r * k, px.g + colour.g * k, px.b + colour.b * k};
    }
  }
}

void Canvas::Shadow(const Shape& shape, float blur, float strength) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float d = shape({x + 0.5f, y + 0.5f});
      // s is 1 inside and falls linearly to 0 at blur beyond the edge, then becomes s*s*strength.
      // Example: blur 4 at d=2 gives 0.25*strength.
      float s = d <= 0 ? 1 : std::max(0.0f, 1 - d / blur);
      if (s <= 0) continue;
      s *= s * strength;
      Rgb& px = pixels_[y * width_ + x];
      px = Scale(px, 1 - s);
      float& cov = coverage_[y * width_ + x];
      cov += (1 - cov) * s;
    }
  }
}

IndexedImage Reduce(const Canvas& canvas, bool masked) {
  int w = canvas.width(), h = canvas.height();
  // With masked, less than half coverage means the pixel shows through.
  auto clear = [&](int x, int y) { return masked && canvas.CoverageAt(x, y) < 0.5f; };
  auto colour = [&](int x, int y) {
    Rgb c = canvas.At(x, y);
    // Dividing by coverage undoes the mix from the black start: white drawn at coverage 0.6 holds
    // 0.6 and comes back as 1. Only pixels that are not clear reach this, so masked divisors are
    // at least 0.5.
    return masked ? Scale(c, 1 / canvas.CoverageAt(x, y)) : c;
  };
  std::unordered_map<uint32_t, int> histogram;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!clear(x, y)) ++histogram[Pack(To8(colour(x, y)))];
    }
  }
  ColourCounts counts(histogram.begin(), histogram.end());
  // A fixed order keeps the palette the same from run to run.
  std::sort(counts.begin(), counts.end());
  IndexedImage image;
  image.width = w;
  image.height = h;
  // One entry stays free for the clear pixels of a masked image.
  size_t limit = masked ? 255 : 256;
  image.palette = MedianCut(std::move(counts), limit);
  // When every colour has its own entry, dithering is skipped so that each pixel keeps its exact
  // colour.
  bool exact = histogram.size() <= limit;
  size_t colours = image.palette.size();
  uint8_t clearIndex = static_cast<uint8_t>(colours);  // only used when masked: then at most 255
  if (masked) image.palette.push_back(kClearPixel);
  // A 4 x 4 ordered dither of about one palette step breaks the bands of smooth gradients.
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::unordered_map<uint32_t, uint8_t> nearest;
  image.indices.resize(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (clear(x, y)) {
        // Canvas row y becomes image row h-1-y.
        image.indices[(h - 1 - y) * w + x] = clearIndex;
        continue;
      }
      Colour8 c = To8(colour(x, y));
      if (!exact) {
        // Bayer values 0 to 15 minus 8, divided by 3 with truncation, give offsets from -2 to 2.
        int offset = (kBayer[y % 4][x % 4] - 8) / 3;
        c = {std::clamp(c.r + offset, 0, 255), std::clamp(c.g + offset, 0, 255),
             std::clamp(c.b + offset, 0, 255)};
      }
      uint32_t key = Pack(c);
      auto it = nearest.find(key);
      // Results are cached per dithered colour, so each distinct colour searches the palette once.
      // Only the first colours entries are searched, so kClearPixel is never chosen for a visible
      // pixel.
      if (it == nearest.end()) it = nearest.emplace(key, Nearest(image.palette, colours, c)).first;
      // The canvas runs top down; the image bottom up.
      image.indices[(h - 1 - y) * w + x] = it->second;
    }
  }
  return image;
}

}  // namespace quarix::art
