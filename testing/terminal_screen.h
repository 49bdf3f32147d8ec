// What a person sees on a terminal after a program wrote `output` to it: a carriage return moves
// to the line's start, where later characters overwrite what stands there, and a line feed moves to
// the next line (a terminal's own CR LF included). For tests of output drawn over again, such as a
// progress line.
#ifndef QUARIX_TESTING_TERMINAL_SCREEN_H_
#define QUARIX_TESTING_TERMINAL_SCREEN_H_

#include <string>
#include <vector>

namespace quarix::testing {

// The screen's lines, each without trailing blanks; a last line left empty is not one.
std::vector<std::string> TerminalScreen(const std::string& output);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_TERMINAL_SCREEN_H_
