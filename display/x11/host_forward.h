// The table through which the module's pm:: functions reach the program's layer
// (display/x11/module.h).
#ifndef QUARIX_DISPLAY_X11_HOST_FORWARD_H_
#define QUARIX_DISPLAY_X11_HOST_FORWARD_H_

#include "display/x11/module.h"

namespace quarix_display::x11 {

// Set once, before any pm:: call of the module; the table must outlive the process.
void SetHost(const Host* host);

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_HOST_FORWARD_H_
