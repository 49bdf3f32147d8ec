// The side pictures and pointers, and the reduction of drawn art to 8-bit images.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "pm/resources.h"
#include "resources/canvas.h"
#include "resources/resources.h"

namespace quarix {
namespace {

using pm::LONG;
using pm::ULONG;

template <typename Resource>
std::vector<uint32_t> PixelsOf(const Resource& r) {
  std::vector<uint32_t> pixels;
  for (LONG y = 0; y < r.cy; ++y) {
    for (LONG x = 0; x < r.cx; ++x) pixels.push_back(r.pixel(x, y));
  }
  return pixels;
}

// Given every side picture, it should have the size of the payload's picture, be opaque, use at
// most 256 colours, and show a picture of its own.
TEST(ImagesTest, SidePictures) {
  RegisterInstallerResources();
  std::set<std::vector<uint32_t>> seen;
  for (ULONG id = 316; id <= 323; ++id) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    const pm::BitmapResource* b = pm::FindBitmap(0, id);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->pixel, nullptr);
    EXPECT_EQ(b->cx, 100);
    EXPECT_EQ(b->cy, 275);
    std::vector<uint32_t> pixels = PixelsOf(*b);
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_LE(colours.size(), 256u);
    // A picture, not a flat or two-tone placeholder.
    EXPECT_GE(colours.size(), 64u);
    for (uint32_t p : colours) EXPECT_EQ(p & 0xFF000000, 0u) << std::hex << p;
    EXPECT_TRUE(seen.insert(pixels).second) << "the same picture as another page's";
  }
}

// Given every pointer, it should be 32 x 32 with a mask: clear around the icon, opaque at its
// heart, and each different from the others.
TEST(ImagesTest, Pointers) {
  RegisterInstallerResources();
  std::set<std::vector<uint32_t>> seen;
  for (ULONG id : {261u, 380u, 381u}) {
    SCOPED_TRACE("pointer " + std::to_string(id));
    const pm::PointerResource* p = pm::FindPointer(0, id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cx, 32);
    EXPECT_EQ(p->cy, 32);
    EXPECT_TRUE(pm::IsTransparent(p->pixel(0, 0)));
    EXPECT_TRUE(pm::IsTransparent(p->pixel(31, 31)) || pm::IsTransparent(p->pixel(0, 31)));
    EXPECT_FALSE(pm::IsTransparent(p->pixel(16, 16)));
    std::vector<uint32_t> pixels = PixelsOf(*p);
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_LE(colours.size(), 256u);
    for (uint32_t c : colours) {
      EXPECT_TRUE(c == pm::kTransparentPixel || (c & 0xFF000000) == 0) << std::hex << c;
    }
    EXPECT_TRUE(seen.insert(pixels).second);
  }
}

// Given a canvas with a colour in every pixel, the reduction should keep at most 256 colours and
// stay close to each pixel's colour.
TEST(CanvasTest, ReductionToAPalette) {
  art::Canvas c(100, 275);
  c.Fill([](art::Point p) { return art::Rgb{p.x / 100, p.y / 275, 1 - (p.x + p.y) / 375}; });
  art::IndexedImage image = art::Reduce(c);
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 275);
  ASSERT_LE(image.palette.size(), 256u);
  ASSERT_EQ(image.indices.size(), 100u * 275u);
  int worst = 0;
  for (int y = 0; y < 275; ++y) {
    for (int x = 0; x < 100; ++x) {
      ASSERT_LT(image.indices[y * 100 + x], image.palette.size());
      // The image runs bottom up, the canvas top down.
      art::Rgb want = c.At(x, 274 - y);
      uint32_t got = image.Pixel(x, y);
      int errors[] = {static_cast<int>(want.r * 255) - static_cast<int>(got >> 16 & 0xFF),
                      static_cast<int>(want.g * 255) - static_cast<int>(got >> 8 & 0xFF),
                      static_cast<int>(want.b * 255) - static_cast<int>(got & 0xFF)};
      for (int e : errors) worst = std::max(worst, std::abs(e));
    }
  }
  EXPECT_LE(worst, 24);
}

// Given a canvas of few colours, the reduction should keep them exactly, with the canvas's top row
// as the image's last.
TEST(CanvasTest, FewColoursStayExact) {
  art::Canvas c(4, 6);
  c.Fill(art::Solid(art::Hex(0x102030)));
  c.Draw(art::Box(0, 0, 4, 2), art::Hex(0xFF8000));
  art::IndexedImage image = art::Reduce(c);
  EXPECT_EQ(image.palette.size(), 2u);
  EXPECT_EQ(image.Pixel(0, 5), 0xFF8000u);
  EXPECT_EQ(image.Pixel(3, 4), 0xFF8000u);
  EXPECT_EQ(image.Pixel(0, 3), 0x102030u);
  EXPECT_EQ(image.Pixel(3, 0), 0x102030u);
}

// Given a masked reduction, what was drawn keeps its colour, also at soft edges, and the rest
// becomes the clear pixel.
TEST(CanvasTest, MaskedReduction) {
  art::Canvas c(8, 8);
  c.Draw(art::Box(2, 2, 6.5f, 6), art::Hex(0x3060C0));
  art::IndexedImage image = art::Reduce(c, /*masked=*/true);
  ASSERT_LE(image.palette.size(), 256u);
  EXPECT_EQ(image.Pixel(0, 0), art::kClearPixel);
  EXPECT_EQ(image.Pixel(7, 7), art::kClearPixel);
  EXPECT_EQ(image.Pixel(3, 3), 0x3060C0u);
  // The column half covered by the box is drawn at full colour, not darkened.
  EXPECT_EQ(image.Pixel(6, 3), 0x3060C0u);
}

}  // namespace
}  // namespace quarix
