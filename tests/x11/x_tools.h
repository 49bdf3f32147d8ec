// What the x11 display's tests use of the X server: its name, xdotool to find windows by their
// title and to type, and images of windows read back from the screen.
//
// The X server comes from QUARIX_TEST_DISPLAY (scripts/test.sh starts Xvfb and sets it) or DISPLAY.
// Functions that "expect" record a GoogleTest failure and go on. Call from the test's main thread.
#ifndef QUARIX_TESTS_X11_X_TOOLS_H_
#define QUARIX_TESTS_X11_X_TOOLS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace x11_tests {

using quarix::testing::RunResult;

// The X server's name (":93"); empty when neither variable is set.
std::string TestDisplay();
// The path of a program on PATH; empty when there is none.
std::string FindTool(const std::string& name);
// Why the tests cannot run here (no X server, no xdotool, a server that does not answer); empty
// when they can.
std::string SkipReason();

// Runs xdotool with these arguments on the test display.
RunResult Xdotool(std::vector<std::string> args);

// Polls the condition until it holds (true) or the time-out has passed (false).
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The visible X windows whose title is exactly `title`, as xdotool lists them (no waiting).
std::vector<std::string> XWindows(const std::string& title);
// The X window with this title: waits for it, and expects one.
std::string XWindow(const std::string& title);
// The visible X windows of the x11 display whose WM_CLASS instance name is `instance`
// ("dialog-330", "message-box", "frame"), as xdotool lists them (no waiting).
std::vector<std::string> XWindowsOfKind(const std::string& instance);
// The window's title; empty when it has none or is gone.
std::string WindowTitle(const std::string& window);

// Gives the X window the keyboard and types the keys (xdotool key names); expects both to work.
void PressKeys(const std::string& window, const std::vector<std::string>& keys);

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // on the X screen, origin top left
};
// False when xdotool cannot tell (the window is gone).
bool WindowGeometry(const std::string& window, Geometry* geometry);

// A window's pixels as the screen shows them (whatever lies on top included), read with
// ImageMagick's import.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// False with the reason when import is missing or its output cannot be read.
bool GrabWindow(const std::string& window, Image* image, std::string* error);

}  // namespace x11_tests

#endif  // QUARIX_TESTS_X11_X_TOOLS_H_
