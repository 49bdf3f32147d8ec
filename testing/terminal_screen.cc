/*
 * Replays output onto a grid of lines, overwriting characters at the current column.
 */
#include "testing/terminal_screen.h"

namespace quarix::testing {

std::vector<std::string> TerminalScreen(const std::string& output) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : output) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  // A line of blanks only ends up empty, because npos + 1 wraps to 0. For "abc\rX\n" the result is
  // {"Xbc"}, with the trailing empty line dropped.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace quarix::testing
