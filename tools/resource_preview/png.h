// A minimal PNG writer for the preview tool: 8-bit RGB, no interlace.
#ifndef QUARIX_TOOLS_RESOURCE_PREVIEW_PNG_H_
#define QUARIX_TOOLS_RESOURCE_PREVIEW_PNG_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::preview {

// An RGB image, 0xRRGGBB per pixel, row by row from the top.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  RgbImage(int w, int h, uint32_t fill) : width(w), height(h), pixels(w * h, fill) {}
  void Set(int x, int y, uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = rgb;
  }
  uint32_t Get(int x, int y) const { return pixels[y * width + x]; }
};

// Writes the image; false with `error` set when the file cannot be written.
bool WritePng(const RgbImage& image, const std::string& path, std::string* error);

}  // namespace quarix::preview

#endif  // QUARIX_TOOLS_RESOURCE_PREVIEW_PNG_H_
