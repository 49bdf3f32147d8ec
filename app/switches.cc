/*
 * Checks the command line's file and directory switches against the machine and turns them into
 * SwitchChoices or one refusal sentence. Paths are compared by resolving both to their full form
 * and comparing without regard to case, so different spellings of one file match. ResolveSwitches
 * keeps /W: off the installer's own files, reads /R:, then checks /T: or else the response file's
 * Target. MessageLogConflict does the same own-file check for /L1: and also keeps it apart from
 * /R: and /W:.
 */
#include "app/switches.h"

#include <initializer_list>

#include "core/destination_check.h"
#include "core/product.h"
#include "core/response_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quarix {

namespace {

// The same file of the machine: both paths in their full form, compared without regard to case
// as the file system does. Paths that cannot be resolved are not the same (opening them fails by
// itself).
bool SameFile(const std::string& a, const std::string& b) {
  std::string fullA, fullB;
  // The && chain stops at the first path that cannot be resolved and reports the two as different.
  return platform::FullOs2Path(a, &fullA) == platform::NO_ERROR &&
         platform::FullOs2Path(b, &fullB) == platform::NO_ERROR &&
         platform::EqualsIgnoringCase(fullA, fullB);
}

// The installer's own file that `path` names, or empty.
std::string InstallerFile(const std::string& path, char bootLetter) {
  for (const char* own : {product::kLogPath, product::kConfigSysPath, product::kConfigBackupPath}) {
    std::string onBoot = own;
    // Each product path gets the boot drive's letter in place of its own first character, so a
    // boot letter of D gives D:\CONFIG.QEB.
    onBoot[0] = bootLetter;
    // Returns the installer's spelling rather than the user's, so the refusal names
    // C:\OS2\INSTALL\QUARIX.LOG even when the switch wrote c:/os2/install/QUARIX.log.
    if (SameFile(path, onBoot)) return onBoot;
  }
  return {};
}

std::string OwnFileRefusal(const char* name, const std::string& file) {
  return std::string("The switch ") + name + " names " + file +
         ", a file the installer writes itself; please name another file.";
}

}  // namespace

std::string MessageLogConflict(const CommandLine& line, char bootLetter) {
  if (!line.messageLog) return {};
  const std::string& log = *line.messageLog;
  // The own-file check runs before the /R: and /W: check, so a log that names both gets the
  // own-file message.
  if (std::string own = InstallerFile(log, bootLetter); !own.empty()) {
    return OwnFileRefusal("/L1:", own);
  }
  for (const auto& [name, other] :
       {std::pair{"/R:", &line.responseFile}, {"/W:", &line.choicesFile}}) {
    if (*other && SameFile(log, **other)) {
      return std::string("The switches /L1: and ") + name +
             " name the same file; the log would spoil the response file.";
    }
  }
  return {};
}

bool ResolveSwitches(const CommandLine& line, char bootLetter, SwitchChoices* choices,
                     std::string* error) {
  *choices = SwitchChoices{};
  if (line.choicesFile) {
    if (std::string own = InstallerFile(*line.choicesFile, bootLetter); !own.empty()) {
      *error = OwnFileRefusal("/W:", own);
      return false;
    }
  }
  Responses responses;
  if (line.responseFile) {
    // A response file that fails to parse ends the call before any target is checked.
    ResponseParse parse = ReadResponseFile(*line.responseFile);
    if (!parse.error.empty()) {
      *error = parse.error;
      return false;
    }
    responses = std::move(parse.responses);
  }
  choices->activateDriver = responses.activateDriver;
  choices->reboot = responses.reboot;

  // /T: takes precedence; the response file's Target is then not checked at all, so a drive that
  // exists only on other machines does no harm.
  if (line.target) {
    const DestinationCheck check = CheckDestination(*line.target);
    if (check.problem != DestinationProblem::kAccepted) {
      *error = "The directory of /T: is refused: " + DestinationMessage(check);
      return false;
    }
    choices->userPath = check.directory;
  } else if (responses.target) {
    const DestinationCheck check = CheckDestination(*responses.target);
    if (check.problem != DestinationProblem::kAccepted) {
      *error = "Response file " + *line.responseFile + ", line " +
               std::to_string(responses.targetLine) +
               ": the directory of Target is refused: " + DestinationMessage(check);
      return false;
    }
    choices->userPath = check.directory;
  }
  return true;
}

}  // namespace quarix
