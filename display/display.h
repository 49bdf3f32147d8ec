// Attaching a display to the window-system layer (pm/pm.h).
//
// The program's start-up calls AttachFromEnvironment once, in wizard mode,
// before WinInitialize; when it returns false the program prints *error on
// stderr and exits 1. Displays never call installer code: they watch the
// windows and act on them through the layer's messages, like a user.
//
//   QUARIX_DISPLAY=script:FILE  headless display that runs the user script FILE
//   QUARIX_DISPLAY=x11          real windows on the X server named by DISPLAY
//   QUARIX_DISPLAY unset        x11 when DISPLAY is set, else no display
//   QUARIX_DISPLAY=none         no display
//   QUARIX_TRANSCRIPT=FILE      with any display: one line per event appended to FILE
//   QUARIX_SCRIPT_TIMEOUT=SEC   how long a script line waits for its window (default 10)
//
// Without a usable display the message says what to do instead: set DISPLAY, use
// QUARIX_DISPLAY=script:FILE, or run unattended with /U. The x11 display lives in
// a module loaded only here (display/x11_loader.h), so unattended runs need no X11.
//
// A script that cannot go on (a time-out, a control that does not exist, a
// window still waiting for the user after the script's last line) ends the
// process with a message on stderr and exit code 1, so a test never hangs.
#ifndef QUARIX_DISPLAY_DISPLAY_H_
#define QUARIX_DISPLAY_DISPLAY_H_

#include <string>

namespace quarix_display {

// Reads QUARIX_DISPLAY, DISPLAY, QUARIX_TRANSCRIPT and QUARIX_SCRIPT_TIMEOUT
// and attaches the display (and the transcript). False with a one-line message
// when there is no usable display or the script cannot be read. Call at most
// once per process, from the main thread.
bool AttachFromEnvironment(std::string* error);

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_DISPLAY_H_
