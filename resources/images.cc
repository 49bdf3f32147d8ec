// The bitmap and pointer tables. Each image is drawn the first time one of its pixels is asked for
// and kept for the life of the process, so that the program starts without drawing anything it may
// never show.
#include "resources/images.h"

#include "resources/pointer_art.h"
#include "resources/side_pictures.h"

namespace quarix {
namespace {

static_assert(art::kClearPixel == pm::kTransparentPixel);

template <unsigned kId>
const art::IndexedImage& Picture() {
  static const art::IndexedImage image = DrawSidePicture(kId);  // thread-safe once
  return image;
}

template <unsigned kId>
uint32_t PicturePixel(pm::LONG x, pm::LONG y) {
  const art::IndexedImage& image = Picture<kId>();
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  return image.Pixel(x, y);
}

template <unsigned kId>
uint32_t PointerPixel(pm::LONG x, pm::LONG y) {
  static const art::IndexedImage image = DrawPointer(kId);
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return pm::kTransparentPixel;
  return image.Pixel(x, y);
}

template <unsigned kId>
constexpr pm::BitmapResource SidePicture() {
  return {kId, kSidePictureWidth, kSidePictureHeight, PicturePixel<kId>};
}

template <unsigned kId>
constexpr pm::PointerResource Pointer() {
  return {kId, kPointerSize, kPointerSize, PointerPixel<kId>};
}

}  // namespace

std::span<const pm::BitmapResource> InstallerBitmaps() {
  static constexpr pm::BitmapResource bitmaps[] = {
      SidePicture<316>(), SidePicture<317>(), SidePicture<318>(), SidePicture<319>(),
      SidePicture<320>(), SidePicture<321>(), SidePicture<322>(), SidePicture<323>(),
  };
  return bitmaps;
}

std::span<const pm::PointerResource> InstallerPointers() {
  static constexpr pm::PointerResource pointers[] = {Pointer<261>(), Pointer<380>(),
                                                     Pointer<381>()};
  return pointers;
}

}  // namespace quarix
