// Loading the x11 display module (display/x11/module.h) when the x11 display is chosen. Only this
// file's code touches dlopen; a program that never calls it runs without X11 and FLTK installed.
#ifndef QUARIX_DISPLAY_X11_LOADER_H_
#define QUARIX_DISPLAY_X11_LOADER_H_

#include <string>
#include <vector>

namespace quarix_display {

// Where the module is looked for, in order: $QUARIX_X11_MODULE when set (that file only), the
// folder of the running executable, the folder above it (an installer built into a folder of the
// build, as the demo is), then the folder the build was configured to install it in
// (QUARIX_MODULE_DIR, lib/quarix of the installation prefix).
std::vector<std::string> X11ModuleCandidates();

// Loads the module and attaches the x11 display to the window-system layer on the X display named
// by displayName (empty: $DISPLAY). False with a one-line reason when the module cannot be loaded
// or the X server cannot be reached. At most once per process, before the program creates windows.
bool AttachX11Display(const std::string& displayName, std::string* error);

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_X11_LOADER_H_
