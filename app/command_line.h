// The installer's command line: the run mode "/U" and the switches of unattended and recorded
// installations.
//
//   /U          unattended on the console; only as the first argument, in any case ("/u"), and
//               only with "/" ("-U", "U" or "/Unattended" start the wizard, as they always have)
//   /T:path     the directory for the product's files (%USERPATH%)
//   /R:file     a response file (core/response_file.h)
//   /L1:file    the message log (core/message_log.h)
//   /W:file     the wizard writes the person's choices as a response file at Finish
//   /?          the usage text
//
// The switches other than /U are recognised anywhere on the line, in any case, with "/" or "-";
// each may be given once. Paths are OS/2 paths of the machine, taken as written. Every other
// argument is ignored, as before these switches existed; only a switch name without its ":" and
// value ("/T", "-L1") is refused, since it can only be a switch written wrong.
#ifndef QUARIX_APP_COMMAND_LINE_H_
#define QUARIX_APP_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct CommandLine {
  // The first argument is "/U".
  bool unattended = false;
  // "/?" anywhere: print the usage and end, touching nothing.
  bool usage = false;
  // The values of /T:, /R:, /L1: and /W:, as written.
  std::optional<std::string> target;
  std::optional<std::string> responseFile;
  std::optional<std::string> messageLog;
  std::optional<std::string> choicesFile;
  // Why the line is refused (a repeated switch, a switch without its value, /W: with /U...):
  // one sentence for the console or a message box; empty when the line is good. The fields above
  // hold what was understood all the same, so the refusal can still reach the message log.
  std::string error;
};

// Parses the arguments after the program name. A pure function: it reads no file and checks no
// path against the machine (the target's check and the files' reading come later).
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The text "/?" prints: the switches and the exit codes in a few lines, each ending in a newline.
// `program` is the name the lines show.
std::string UsageText(std::string_view program);

}  // namespace quarix

#endif  // QUARIX_APP_COMMAND_LINE_H_
