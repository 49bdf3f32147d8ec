// The installer's bitmaps and pointers.
#ifndef QUARIX_RESOURCES_IMAGES_H_
#define QUARIX_RESOURCES_IMAGES_H_

#include <span>

#include "pm/resources.h"

namespace quarix {

std::span<const pm::BitmapResource> InstallerBitmaps();
std::span<const pm::PointerResource> InstallerPointers();

}  // namespace quarix

#endif  // QUARIX_RESOURCES_IMAGES_H_
