// Choosing the display the wizard draws on, from the environment (QUARIX_DISPLAY, DISPLAY,
// QUARIX_TRANSCRIPT, QUARIX_SCRIPT_TIMEOUT). The only code that attaches a display.
#ifndef QUARIX_APP_DISPLAY_CHOICE_H_
#define QUARIX_APP_DISPLAY_CHOICE_H_

#include <string>

namespace quarix {

// Attaches the chosen display (and the transcript). False with a one-line message that says what to
// do when there is no usable display. Call once, from the main thread, before the window system is
// used.
bool AttachDisplay(std::string* error);

}  // namespace quarix

#endif  // QUARIX_APP_DISPLAY_CHOICE_H_
