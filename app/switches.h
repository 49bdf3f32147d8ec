// What the command line's switches ask of this run, checked against the machine before anything is
// written: the response file read, the target directory checked as every destination is
// (core/destination_check.h), and the files the installer is to write kept apart from its own.
#ifndef QUARIX_APP_SWITCHES_H_
#define QUARIX_APP_SWITCHES_H_

#include <optional>
#include <string>

#include "app/command_line.h"

namespace quarix {

struct SwitchChoices {
  // /T:, else the response file's Target: a destination the check accepted, in the check's form.
  std::optional<std::string> userPath;
  std::optional<bool> activateDriver;  // the response file's ActivateDriver
  std::optional<bool> reboot;          // the response file's Reboot
};

// Why the message log of /L1: must not be written where the command line says: empty when it may.
// It may not be a file the installer keeps itself (the install log, CONFIG.SYS and its backup, on
// the boot drive `bootLetter`), nor the file of /R: or /W:, whose lines it would spoil.
std::string MessageLogConflict(const CommandLine& line, char bootLetter);

// Reads the response file (/R:), checks the target (/T:, which wins over the response file's
// Target; a Target that /T: overrides is not checked against this machine, so one response file can
// serve machines where its drive does not exist), and keeps /W: off the installer's own files.
// False with one sentence in *error (naming the switch, or the file, line and key) when something
// is refused; the installer then ends with exit code 1.
bool ResolveSwitches(const CommandLine& line, char bootLetter, SwitchChoices* choices,
                     std::string* error);

}  // namespace quarix

#endif  // QUARIX_APP_SWITCHES_H_
