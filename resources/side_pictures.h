// The wizard's side pictures, bitmaps 316 to 323: one quiet scene per step of the installation on a
// common background, 100 x 275 pixels, 8 bits per pixel.
#ifndef QUARIX_RESOURCES_SIDE_PICTURES_H_
#define QUARIX_RESOURCES_SIDE_PICTURES_H_

#include "resources/canvas.h"

namespace quarix {

inline constexpr int kSidePictureWidth = 100;
inline constexpr int kSidePictureHeight = 275;
inline constexpr unsigned kFirstSidePicture = 316;
inline constexpr unsigned kLastSidePicture = 323;

// Draws side picture `id` (316 to 323; any other id gives the background alone). Takes a few
// milliseconds; callers keep the result.
art::IndexedImage DrawSidePicture(unsigned id);

}  // namespace quarix

#endif  // QUARIX_RESOURCES_SIDE_PICTURES_H_
