// Bitmaps and pointers, drawn from small formulas so that no image files are needed.
#include "resources/images.h"

namespace quarix {
namespace {

// A vertical blue gradient with a lighter band: the wizard's side picture.
uint32_t SidePicture(pm::LONG x, pm::LONG y) {
  uint32_t shade = static_cast<uint32_t>(40 + (y * 160) / 275);
  if (x > 20 && x < 80 && y > 120 && y < 160) shade += 60;
  if (shade > 255) shade = 255;
  return (shade / 4) << 16 | (shade / 2) << 8 | shade;
}

// A square icon with a dark frame.
uint32_t InstallerIcon(pm::LONG x, pm::LONG y) {
  bool frame = x < 2 || y < 2 || x > 29 || y > 29;
  return frame ? 0x202060 : 0x4080C0;
}

uint32_t DocumentIcon(pm::LONG x, pm::LONG y) {
  bool frame = x < 6 || x > 25 || y < 1 || y > 30;
  return frame ? 0xFFFFFF : (y % 4 == 0 && x > 9 && x < 22 ? 0x404040 : 0xF8F8F8);
}

// A folder: a tab above a body.
uint32_t FolderIcon(pm::LONG x, pm::LONG y) {
  bool body = y > 4 && y < 24 && x > 1 && x < 30;
  bool tab = y >= 24 && y < 28 && x > 1 && x < 14;
  return (body || tab) ? 0xE0C040 : 0xFFFFFF;
}

}  // namespace

std::span<const pm::BitmapResource> InstallerBitmaps() {
  static const pm::BitmapResource bitmaps[] = {
      {316, 100, 275, SidePicture}, {317, 100, 275, SidePicture}, {318, 100, 275, SidePicture},
      {319, 100, 275, SidePicture}, {320, 100, 275, SidePicture}, {321, 100, 275, SidePicture},
      {322, 100, 275, SidePicture}, {323, 100, 275, SidePicture},
  };
  return bitmaps;
}

std::span<const pm::PointerResource> InstallerPointers() {
  static const pm::PointerResource pointers[] = {
      {261, 32, 32, InstallerIcon},
      {380, 32, 32, DocumentIcon},
      {381, 32, 32, FolderIcon},
  };
  return pointers;
}

}  // namespace quarix
