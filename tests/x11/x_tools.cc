/*
 * Drives an X server from tests by running external programs. The display name comes from the
 * environment, programs are found by scanning PATH, and each xdotool or import run gets that
 * display as DISPLAY. SkipReason checks the display, then xdotool, then whether the server
 * answers, and reports the first that fails. Window searches, titles and geometry are parsed from
 * xdotool's text output, and GrabWindow parses import's binary PPM into 0xRRGGBB pixels. XWindow
 * polls the one-shot search through WaitUntil, and the functions that expect success record
 * GoogleTest failures instead of stopping.
 */
#include "tests/x11/x_tools.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "gtest/gtest.h"

namespace x11_tests {

using quarix::testing::RunProgram;

std::string TestDisplay() {
  // QUARIX_TEST_DISPLAY is tried first, so it wins over DISPLAY; a variable set to the empty
  // string counts as unset and the next one is tried.
  for (const char* name : {"QUARIX_TEST_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return "";
}

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  // With PATH unset, /usr/bin and then /bin are searched. An empty entry, as in "a::b", gives the
  // candidate "/name" at the root.
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/" + name;
    // The first entry in PATH order where the name is executable wins.
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string SkipReason() {
  if (TestDisplay().empty()) return "no X server: neither QUARIX_TEST_DISPLAY nor DISPLAY is set";
  if (FindTool("xdotool").empty()) return "xdotool is not installed";
  // This request only tests that the server replies; it runs last because it needs both the
  // display and xdotool.
  if (Xdotool({"getdisplaygeometry"}).exitCode != 0) {
    return "the X server " + TestDisplay() + " does not answer";
  }
  return "";
}

RunResult Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), FindTool("xdotool"));
  // The display chosen by TestDisplay is passed as DISPLAY, so QUARIX_TEST_DISPLAY reaches
  // xdotool.
  return RunProgram(args, {{"DISPLAY", TestDisplay()}}, 20);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // The condition runs before the deadline is checked, so it runs at least once even with a zero
    // time-out. It is not checked again after the deadline passes. Polling is every 10 ms.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {

// The visible windows whose property (xdotool's --name or --classname) is exactly `value`.
std::vector<std::string> Search(const std::string& property, const std::string& value) {
  // xdotool takes the value as a regular expression.
  std::string pattern = "^";
  // Each regex metacharacter gets a backslash, and the anchors force a whole match: the title "a.b
  // (2)" becomes "^a\.b \(2\)$".
  for (char c : value) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  pattern += '$';
  RunResult r = Xdotool({"search", "--onlyvisible", property, pattern});
  std::vector<std::string> ids;
  std::istringstream lines(r.out);
  // xdotool prints one window id per line. Its exit code is ignored, so both no match and a failed
  // run give an empty list.
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

}  // namespace

std::vector<std::string> XWindows(const std::string& title) { return Search("--name", title); }

std::vector<std::string> XWindowsOfKind(const std::string& instance) {
  return Search("--classname", instance);
}

std::string WindowTitle(const std::string& window) {
  RunResult r = Xdotool({"getwindowname", window});
  if (r.exitCode != 0) return "";
  std::string title = r.out;
  // Only the one newline that ends xdotool's output is removed.
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

std::string XWindow(const std::string& title) {
  std::vector<std::string> ids;
  // The default ten-second time-out applies, and ids keeps the last poll's result, so it is empty
  // after a time-out.
  WaitUntil([&] {
    ids = XWindows(title);
    return !ids.empty();
  });
  EXPECT_FALSE(ids.empty()) << "no X window \"" << title << "\"";
  // When several windows share the title, the first one xdotool lists is taken.
  return ids.empty() ? "" : ids.front();
}

void PressKeys(const std::string& window, const std::vector<std::string>& keys) {
  // --sync waits until the focus has moved, so the keys reach this window. A focus failure is
  // recorded, but the keys are still sent.
  RunResult focus = Xdotool({"windowfocus", "--sync", window});
  EXPECT_EQ(focus.exitCode, 0) << focus.err;
  // --clearmodifiers keeps modifiers that are already held from combining with the typed keys, and
  // --delay puts 80 ms between keystrokes.
  std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "80"};
  args.insert(args.end(), keys.begin(), keys.end());
  RunResult r = Xdotool(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

bool WindowGeometry(const std::string& window, Geometry* geometry) {
  RunResult r = Xdotool({"getwindowgeometry", "--shell", window});
  if (r.exitCode != 0) return false;
  std::istringstream lines(r.out);
  // --shell prints KEY=value lines, and other keys such as SCREEN are ignored. found must reach
  // four, so partial output returns false, even though the fields seen have already been written.
  int found = 0;
  for (std::string line; std::getline(lines, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") geometry->x = value, ++found;
    if (key == "Y") geometry->y = value, ++found;
    if (key == "WIDTH") geometry->width = value, ++found;
    if (key == "HEIGHT") geometry->height = value, ++found;
  }
  return found == 4;
}

bool GrabWindow(const std::string& window, Image* image, std::string* error) {
  std::string import = FindTool("import");
  if (import.empty()) {
    *error = "ImageMagick's import is not installed";
    return false;
  }
  // A binary PPM: "P6", width, height, 255, each separated by one blank, then RGB bytes.
  RunResult r =
      RunProgram({import, "-window", window, "-depth", "8", "ppm:-"}, {{"DISPLAY", TestDisplay()}});
  std::istringstream in(r.out);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // The single whitespace byte after the maximum ends the header, and skipping it leaves tellg at
  // the first pixel byte.
  in.get();
  size_t start = static_cast<size_t>(in.tellg());
  size_t size = static_cast<size_t>(width) * height * 3;
  // A failed header read sets in's fail state, which is tested before start is used. The size test
  // makes sure width*height*3 bytes follow the header, so 640x480 needs 921600 bytes.
  if (r.exitCode != 0 || magic != "P6" || maximum != 255 || width <= 0 || height <= 0 || !in ||
      r.out.size() < start + size) {
    *error = "import gave no image of window " + window + ": " + r.err;
    return false;
  }
  image->width = width;
  image->height = height;
  image->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.out.data() + start + 3 * i);
    // The three bytes R, G, B pack into 0xRRGGBB, so bytes 0x12, 0x34, 0x56 give 0x123456.
    image->pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return true;
}

}  // namespace x11_tests
