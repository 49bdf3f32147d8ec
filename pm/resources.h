// Resources compiled into a program: dialog templates, bitmaps and pointers, addressed by id. The
// resources/ library fills a ResourceModule and registers it; WinDlgBox, WinLoadPointer and bitmap
// statics find them here. Registered data must live as long as the process.
#ifndef QUARIX_PM_RESOURCES_H_
#define QUARIX_PM_RESOURCES_H_

#include <cstdint>
#include <span>

#include "pm/pm.h"

namespace pm {

// One control of a dialog. Positions and sizes in dialog units, origin bottom left of the dialog's
// area below its title bar.
struct DialogItem {
  PCSZ className;  // WC_BUTTON, WC_STATIC, ...
  ULONG id;
  LONG x, y, cx, cy;
  PCSZ text;                    // "#316" for a bitmap static names bitmap 316
  ULONG style;                  // WS_*, BS_*, SS_*, DT_*, ES_*, MLS_*, SLS_*, CBS_*, CCS_*
  PCSZ font = nullptr;          // "9.WarpSans Bold"; null: the dialog's font
  LONG textLimit = 0;           // entry field control data: maximum text length (0: 32)
  USHORT sliderIncrements = 0;  // slider control data: scale increments
};

struct DialogTemplate {
  ULONG id;
  LONG x, y, cx,
      cy;  // dialog units; the frame gets a title bar on top when it has one
  PCSZ title;
  ULONG frameFlags;  // FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER, ...
  ULONG style;       // WS_VISIBLE, WS_SAVEBITS, ...
  PCSZ font;
  std::span<const DialogItem> items;
};

// Pixels are produced on demand: 0xRRGGBB of (x, y), origin bottom left. Null gives grey.
using PixelFunction = uint32_t (*)(LONG x, LONG y);

// A pointer's pixel that shows what lies beneath it (the pointer's mask). Any value with this top
// byte is transparent; other values have a top byte of 0. Bitmaps are always opaque.
inline constexpr uint32_t kTransparentPixel = 0xFF000000;
inline constexpr bool IsTransparent(uint32_t pixel) {
  return (pixel & kTransparentPixel) == kTransparentPixel;
}

struct BitmapResource {
  ULONG id;
  LONG cx, cy;
  PixelFunction pixel;
};

struct PointerResource {
  ULONG id;
  LONG cx, cy;
  PixelFunction pixel;
};

struct ResourceModule {
  std::span<const DialogTemplate> dialogs;
  std::span<const BitmapResource> bitmaps;
  std::span<const PointerResource> pointers;
};

// Makes the resources of `module` (0: the executable itself) known; a later registration of the
// same module replaces the earlier one.
void RegisterResources(HMODULE module, const ResourceModule* resources);

const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id);
const BitmapResource* FindBitmap(HMODULE module, ULONG id);
const PointerResource* FindPointer(HMODULE module, ULONG id);
// The resource behind a loaded pointer handle (null for an unknown or destroyed handle).
const PointerResource* PointerFromHandle(HPOINTER pointer);

}  // namespace pm

#endif  // QUARIX_PM_RESOURCES_H_
