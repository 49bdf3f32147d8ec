// The interface between a program and the x11 display module (quarix-x11.so).
//
// The program loads the module with dlopen only when the x11 display is chosen, so that a program
// that never shows a window needs neither X11 nor FLTK at run time. The module does not link the
// window-system layer: the program's one layer reaches it through the table of functions below,
// which the program fills with the layer's own functions and which must stay valid until the
// process ends. Program and module are built together from one tree; the version and size fields
// only catch a module from another build.
#ifndef QUARIX_DISPLAY_X11_MODULE_H_
#define QUARIX_DISPLAY_X11_MODULE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pm/display.h"
#include "pm/input.h"
#include "pm/pm.h"
#include "pm/resources.h"

namespace quarix_display::x11 {

inline constexpr uint32_t kHostVersion = 2;

struct Host {
  uint32_t version = kHostVersion;
  uint32_t size = sizeof(Host);
  // pm/display.h
  void (*AddObserver)(pm::Observer* observer);
  bool (*QueryWindowInfo)(pm::HWND hwnd, pm::WindowInfo* info);
  std::vector<pm::HWND> (*ChildWindows)(pm::HWND parent);
  std::vector<pm::HWND> (*VisibleTopLevelWindows)();
  bool (*QueryControlView)(pm::HWND hwnd, pm::ControlView* view);
  void (*SetDialogFontMetrics)(pm::LONG averageCharWidth, pm::LONG charHeight);
  void (*SetScreenSize)(pm::LONG cx, pm::LONG cy);
  // pm/input.h: the module acts on windows only through the user's input.
  pm::InputId (*PostInput)(pm::HWND hwnd, pm::Input input);
  bool (*InputDone)(pm::InputId id);
  // pm/pm.h
  pm::HWND (*WinQueryFocus)(pm::HWND desktop);
  pm::LONG (*WinQuerySysValue)(pm::HWND desktop, pm::LONG index);
  // pm/resources.h
  const pm::BitmapResource* (*FindBitmap)(pm::HMODULE module, pm::ULONG id);
  const pm::PointerResource* (*PointerFromHandle)(pm::HPOINTER pointer);
};

// The module's one entry point, exported as kAttachSymbol. Opens the X display (null: the DISPLAY
// variable), sets the layer's dialog font metrics and screen size, and starts the display's
// threads; returns only when the display is ready (true) or has failed (false, with a one-line
// reason in error, at most errorSize bytes with the terminator). Called once per process, before
// the program creates windows; host must stay valid until the process ends.
using AttachFunction = bool (*)(const Host* host, const char* displayName, char* error,
                                size_t errorSize);
inline constexpr char kAttachSymbol[] = "quarix_x11_attach";
inline constexpr char kModuleName[] = "quarix-x11.so";

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_MODULE_H_
