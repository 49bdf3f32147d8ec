// Attaching displays to the window-system layer (pm/pm.h): the pieces from which the program builds
// the display it chooses (app/display_choice.h). Displays never call installer code: they watch the
// windows and act on them through the layer's messages, like a user. The x11 display lives in a
// module loaded only when it is chosen (display/x11_loader.h), so unattended runs need no X11.
//
// Everything attached lives until the process ends: display threads and observers may still run
// while it exits. Call these once each, from the main thread, before the program creates windows.
#ifndef QUARIX_DISPLAY_DISPLAY_H_
#define QUARIX_DISPLAY_DISPLAY_H_

#include <chrono>
#include <string>

#include "display/transcript.h"

namespace quarix_display {

// Appends one line per window event to the file at `path`. Null with a message when the file cannot
// be opened.
Transcript* AttachTranscript(const std::string& path, std::string* error);

// Runs the user script in the file at `path` on a display thread of its own; each line waits up to
// `timeout` for its window. A script that cannot go on (a time-out, a control that does not exist,
// a window still waiting for the user after the script's last line) prints a message on stderr and
// ends the process with exit code 1 through `endProcess`, so a test never hangs. `transcript` (may
// be null) records the script's actions. False with a one-line message when the script cannot be
// read or parsed.
bool AttachScriptDisplay(const std::string& path, std::chrono::milliseconds timeout,
                         Transcript* transcript, void (*endProcess)(int exitCode),
                         std::string* error);

// The exit code of a program that runs a script display: a script with lines it never reached (the
// program ended before their windows came) says on stderr "quarix: FILE:LINE: never reached: TEXT"
// for the first of them, and the code becomes kScriptUnfinished unless it was already not 0. A
// script that failed has said why already and changes nothing; so does the absence of a script.
// Any thread, also while the display's thread still runs.
inline constexpr int kScriptUnfinished = 6;
int FinishScriptDisplay(int exitCode);

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_DISPLAY_H_
