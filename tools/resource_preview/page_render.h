// A sketch of a dialog as a display would show it: frame and title bar, the bitmaps it shows, every
// control's outline, and each text as grey blocks, one block a word, broken into lines the way the
// page checks measure them, so that crowding and clipping show at a glance.
#ifndef QUARIX_TOOLS_RESOURCE_PREVIEW_PAGE_RENDER_H_
#define QUARIX_TOOLS_RESOURCE_PREVIEW_PAGE_RENDER_H_

#include "pm/pm.h"
#include "tools/resource_preview/png.h"

namespace quarix::preview {

// Call on the thread that owns the dialog.
RgbImage RenderDialog(pm::HWND dialog);

}  // namespace quarix::preview

#endif  // QUARIX_TOOLS_RESOURCE_PREVIEW_PAGE_RENDER_H_
