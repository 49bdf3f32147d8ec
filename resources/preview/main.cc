// quarix-resource-preview DIR: renders the installer's resources as PNG files into DIR, so that
// they can be looked at without a display: every side picture at its size and doubled, one strip
// with all of them, and every pointer enlarged on a checkered ground that shows its mask.
#include <cstdio>
#include <filesystem>
#include <string>

#include "pm/resources.h"
#include "resources/preview/png.h"
#include "resources/resources.h"

namespace quarix::preview {
namespace {

// The resource's pixels with (0, 0) at the top left, each `scale` times enlarged.
template <typename Resource>
RgbImage Render(const Resource& r, int scale, bool checkered) {
  RgbImage out(r.cx * scale, r.cy * scale, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      uint32_t p = r.pixel(x / scale, r.cy - 1 - y / scale);
      if (pm::IsTransparent(p)) p = ((x / 8 + y / 8) % 2) ? 0xD0D0D0 : 0xF0F0F0;
      if (!checkered && pm::IsTransparent(p)) p = 0;
      out.Set(x, y, p);
    }
  }
  return out;
}

void Paste(RgbImage& into, const RgbImage& from, int left, int top) {
  for (int y = 0; y < from.height; ++y) {
    for (int x = 0; x < from.width; ++x) into.Set(left + x, top + y, from.Get(x, y));
  }
}

bool Write(const RgbImage& image, const std::filesystem::path& path) {
  std::string error;
  if (!WritePng(image, path.string(), &error)) {
    std::fprintf(stderr, "quarix-resource-preview: %s\n", error.c_str());
    return false;
  }
  return true;
}

int Run(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "quarix-resource-preview: cannot create %s: %s\n", dir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  RegisterInstallerResources();
  bool ok = true;
  int strip = 0;
  RgbImage all(8 * 110 + 10, 275 + 20, 0x404040);
  for (pm::ULONG id = 316; id <= 323; ++id) {
    const pm::BitmapResource* b = pm::FindBitmap(0, id);
    if (b == nullptr) {
      std::fprintf(stderr, "quarix-resource-preview: bitmap %u missing\n",
                   static_cast<unsigned>(id));
      return 1;
    }
    ok = Write(Render(*b, 1, false), dir / ("picture-" + std::to_string(id) + ".png")) && ok;
    ok = Write(Render(*b, 2, false), dir / ("picture-" + std::to_string(id) + "-x2.png")) && ok;
    Paste(all, Render(*b, 1, false), 10 + 110 * strip++, 10);
  }
  ok = Write(all, dir / "pictures.png") && ok;
  RgbImage icons(3 * 140 + 10, 180, 0xFFFFFF);
  int n = 0;
  for (pm::ULONG id : {261u, 380u, 381u}) {
    const pm::PointerResource* p = pm::FindPointer(0, id);
    if (p == nullptr) {
      std::fprintf(stderr, "quarix-resource-preview: pointer %u missing\n",
                   static_cast<unsigned>(id));
      return 1;
    }
    ok = Write(Render(*p, 4, true), dir / ("pointer-" + std::to_string(id) + ".png")) && ok;
    Paste(icons, Render(*p, 4, true), 10 + 140 * n, 2);
    // Actual size, on a light and on a dark ground.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        uint32_t px = p->pixel(x, 31 - y);
        icons.Set(10 + 140 * n + x, 140 + y, pm::IsTransparent(px) ? 0xFFFFFF : px);
        icons.Set(50 + 140 * n + x, 140 + y, pm::IsTransparent(px) ? 0x1B4F8A : px);
      }
    }
    ++n;
  }
  ok = Write(icons, dir / "pointers.png") && ok;
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace quarix::preview

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarix-resource-preview DIR\n");
    return 2;
  }
  return quarix::preview::Run(argv[1]);
}
