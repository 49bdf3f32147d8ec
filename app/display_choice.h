// Choosing the display the wizard draws on, from the environment. The only code that attaches a
// display.
//
//   QUARIX_DISPLAY=script:FILE   headless display that runs the user script FILE
//   QUARIX_DISPLAY=x11           real windows on the X server named by DISPLAY
//   QUARIX_DISPLAY unset         x11 when DISPLAY is set, else no display
//   QUARIX_DISPLAY=none          no display
//   QUARIX_TRANSCRIPT=FILE       with any display: one line per event appended to FILE
//   QUARIX_SCRIPT_TIMEOUT=SEC    how long a script line waits for its window (default 10)
#ifndef QUARIX_APP_DISPLAY_CHOICE_H_
#define QUARIX_APP_DISPLAY_CHOICE_H_

#include <string>

namespace quarix {

// Attaches the chosen display (and the transcript). False with a one-line message when there is no
// usable display; the message says what to do instead: set DISPLAY, use
// QUARIX_DISPLAY=script:FILE, or run unattended with /U. Call once, from the main thread,
// before the window system is used.
bool AttachDisplay(std::string* error);

// The exit code the program ends with, given the one it would end with: a script display whose
// script has lines the program never reached says so on stderr and makes the code non-zero
// (display/display.h). Any thread; call once, as the process ends.
int FinishDisplay(int exitCode);

}  // namespace quarix

#endif  // QUARIX_APP_DISPLAY_CHOICE_H_
