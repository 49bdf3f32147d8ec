// The installer's pointers (icons), 32 x 32 pixels with a mask: 261 the installer itself, 380 a
// document, 381 a folder.
#ifndef QUARIX_RESOURCES_POINTER_ART_H_
#define QUARIX_RESOURCES_POINTER_ART_H_

#include "resources/canvas.h"

namespace quarix {

inline constexpr int kPointerSize = 32;

// Draws pointer `id`; an unknown id gives a fully clear image. Pixels outside the icon are
// art::kClearPixel.
art::IndexedImage DrawPointer(unsigned id);

}  // namespace quarix

#endif  // QUARIX_RESOURCES_POINTER_ART_H_
