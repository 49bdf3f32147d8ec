/*
 * Turns the argument list into a CommandLine. Each argument is matched against the table of value
 * switches, and the value found is stored through the table's member pointer into the matching
 * optional field. Only the first refusal is kept, but later arguments are still parsed, so the
 * result holds both the error and everything understood. The /W: with /U conflict is checked once,
 * after the whole line.
 */
#include "app/command_line.h"

#include "core/install_state.h"
#include "platform/text.h"

namespace quarix {

namespace {

// The switches that take a value, as the usage and the messages write them.
struct ValueSwitch {
  std::string_view name;  // without the leading "/" or "-" and without the ":"
  std::string_view example;
  // Member pointer into CommandLine, so one loop fills whichever of the four fields the switch
  // names.
  std::optional<std::string> CommandLine::*field;
};

constexpr ValueSwitch kValueSwitches[] = {
    {"T", "/T:D:\\APPS\\VORN", &CommandLine::target},
    {"R", "/R:C:\\VORN.RSP", &CommandLine::responseFile},
    {"L1", "/L1:C:\\VORN.LOG", &CommandLine::messageLog},
    {"W", "/W:C:\\VORN.RSP", &CommandLine::choicesFile},
};

bool IsSwitchLead(char c) { return c == '/' || c == '-'; }

std::string Shown(const ValueSwitch& s) { return "/" + std::string(s.name) + ":"; }

// Keeps only the first message: in "/U /T /L1:A /L1:B" the missing value of /T is told and the
// repeated /L1: is not.
void Refuse(CommandLine* line, std::string message) {
  if (line->error.empty()) line->error = std::move(message);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // An exact match at index 0 only, so "/u" counts, while "-U", "x /U" and "/Unattended" fall
    // through and end up ignored.
    if (i == 0 && platform::EqualsIgnoringCase(argument, "/U")) {
      line.unattended = true;
      continue;
    }
    // Drops "/", "-" and any argument without a lead character.
    if (argument.size() < 2 || !IsSwitchLead(argument[0])) continue;
    const std::string_view body = argument.substr(1);
    if (body == "?") {
      line.usage = true;
      continue;
    }
    // A name matches as a case-insensitive prefix of the body; "/Reboot" matches R, fails the ":"
    // test below and goes on to the next entry.
    for (const ValueSwitch& s : kValueSwitches) {
      if (body.size() < s.name.size() ||
          !platform::EqualsIgnoringCase(body.substr(0, s.name.size()), s.name)) {
        continue;
      }
      const std::string_view rest = body.substr(s.name.size());
      if (rest.empty()) {
        Refuse(&line, "The switch \"" + std::string(argument) +
                          "\" needs a \":\" and a value, as in " + std::string(s.example) + ".");
        break;
      }
      if (rest[0] != ':') continue;  // another word ("/Tx", "/Unattended"): ignored
      const std::string_view value = rest.substr(1);
      std::optional<std::string>& field = line.*(s.field);
      // An earlier empty value counts too, since the optional is set even when that value was
      // refused.
      if (field) {
        Refuse(&line, "The switch " + Shown(s) + " is given more than once.");
        break;
      }
      // Stored before the checks below, so a refused "/R:" still leaves R holding "" for the
      // message log.
      field = std::string(value);
      // The target is checked as a destination later, an empty one included.
      if (s.field != &CommandLine::target) {
        if (value.empty()) {
          Refuse(&line, "The switch " + Shown(s) + " needs a file name, as in " +
                            std::string(s.example) + ".");
        } else if (value.size() > kMaxPath) {
          Refuse(&line, "The file name of " + Shown(s) + " is too long: it may have at most " +
                            std::to_string(kMaxPath) + " characters.");
        }
      }
      break;
    }
  }
  // Checked after the loop, so /W: anywhere on the line is caught.
  if (line.unattended && line.choicesFile) {
    Refuse(&line,
           "The switch /W: records the choices made in the wizard; it cannot be used with /U.");
  }
  return line;
}

std::string UsageText(std::string_view program) {
  std::string text =
      "Usage: " + std::string(program) + " [/U] [/T:path] [/R:file] [/L1:file] [/W:file] [/?]\n";
  for (const char* line : {
           "  /U         install unattended on the console (only as the first argument)",
           "  /T:path    the directory for the product's files (default C:\\VORN)",
           "  /R:file    answers from a response file: Target, ActivateDriver, Reboot",
           "  /L1:file   append every message, with its time, and the exit code to file",
           "  /W:file    wizard: write the choices made as a response file for /U /R:file",
           "  /?         show this text",
           "Switches take \"/\" or \"-\" and any case, each once; paths are OS/2 paths.",
           "Exit codes: 0 done; 1 system too old, or a switch, path or file refused;",
           "  2, 3 installer damaged; 4 too little space on the boot drive; 5 installation",
           "  failed or cancelled; 6 display script not run to its end; 7 installer damaged",
           "  or not signed by a trusted key.",
       }) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace quarix
