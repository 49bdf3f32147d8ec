// A small drawing surface for the installer's pictures and pointers: soft-edged shapes described by
// signed distance functions, painted in floating-point colour, then reduced to an 8-bit image (a
// palette of at most 256 colours and one palette index per pixel).
//
// Drawing is done once, lazily, on the thread that first asks for an image; nothing here is shared
// between threads. Coordinates are pixels with the origin at the top left and y growing downwards,
// the way the art is sketched; IndexedImage turns them the window system's way up.
#ifndef QUARIX_RESOURCES_CANVAS_H_
#define QUARIX_RESOURCES_CANVAS_H_

#include <cstdint>
#include <functional>
#include <vector>

namespace quarix::art {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0 to 1
};

// 0xRRGGBB to Rgb.
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, float t);  // t = 0 gives a, 1 gives b
Rgb Scale(Rgb c, float k);

struct Point {
  float x = 0, y = 0;
};

// Signed distance from a pixel centre to a shape's edge: negative inside.
using Shape = std::function<float(Point)>;

Shape Circle(Point centre, float radius);
// An ellipse with half-axes rx and ry; the distance is close to exact near the edge, which is all
// that soft edges need.
Shape Ellipse(Point centre, float rx, float ry);
// A box with rounded corners; radius 0 gives sharp ones.
Shape Box(float left, float top, float right, float bottom, float radius = 0);
// A stroke of the given width along the segment from a to b, with round ends.
Shape Segment(Point a, Point b, float width);
// A convex polygon with its corners in either order.
Shape Polygon(std::vector<Point> corners);
// A stroke of the given width along the circle of `radius` from angle `from` to `to` (degrees,
// counter-clockwise as seen on screen, 0 pointing right), with round ends.
Shape Arc(Point centre, float radius, float width, float from, float to);
// The outline of a shape: a band of the given width centred on its edge.
Shape Outline(Shape shape, float width);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape cut);
Shape Intersect(Shape a, Shape b);

using Paint = std::function<Rgb(Point)>;
Paint Solid(Rgb colour);
// A linear gradient from `a` at point p to `b` at point q.
Paint Linear(Point p, Rgb a, Point q, Rgb b);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Every pixel gets paint's colour, opaque.
  void Fill(const Paint& paint);
  // Paints the shape over what is there, with edges softened over one pixel.
  void Draw(const Shape& shape, const Paint& paint, float opacity = 1);
  void Draw(const Shape& shape, Rgb colour, float opacity = 1) {
    Draw(shape, Solid(colour), opacity);
  }
  // Adds light that fades from `strength` at the centre to nothing at `radius`.
  void Glow(Point centre, float radius, Rgb colour, float strength);
  // A soft shadow: darkens inside the shape, fading out over `blur` pixels beyond its edge.
  void Shadow(const Shape& shape, float blur, float strength);

  Rgb At(int x, int y) const { return pixels_[y * width_ + x]; }
  // Coverage painted so far, 0 to 1: pointers use it as their mask.
  float CoverageAt(int x, int y) const { return coverage_[y * width_ + x]; }

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
  std::vector<float> coverage_;
};

// An 8-bit image: at most 256 colours and one palette index per pixel.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint8_t> indices;   // row by row, the bottom row first

  // 0xRRGGBB at (x, y) with the origin at the bottom left.
  uint32_t Pixel(int x, int y) const { return palette[indices[y * width + x]]; }
};

// The palette entry of pixels that show what lies beneath (the same value as the window system's
// transparent pointer pixel).
inline constexpr uint32_t kClearPixel = 0xFF000000;

// Reduces the canvas to at most 256 colours (median cut over the colours used, with a light ordered
// dither so that gradients do not band) and turns it upside down. With `masked`, pixels less than
// half covered by what was drawn become kClearPixel, and edge pixels keep their full colour rather
// than fading to the canvas's black start.
IndexedImage Reduce(const Canvas& canvas, bool masked = false);

}  // namespace quarix::art

#endif  // QUARIX_RESOURCES_CANVAS_H_
