// quarix-uninstall [--machine DIR] [--list] [--dry-run] [--section N]: undoes an installation
// recorded in the install log of a machine (QUARIX_MACHINE or the default machine; --machine names
// another), the latest complete section not undone yet, or section N as --list numbers them.
//
// After a real undo the log gets an "<Uninstalled>,N" record (core/install_log.h), so that the
// section is not undone twice; the log is opened for it before anything is undone, so a log that
// cannot take the record stops the run with nothing changed.
//
// Except for --list, the command owns the machine's installation lock (core/install_lock.h) from
// before it reads the log until it has recorded the undo: while an installer or another
// uninstaller holds it, it says so once on `out` and waits.
#ifndef QUARIX_TOOLS_UNINSTALL_UNINSTALL_COMMAND_H_
#define QUARIX_TOOLS_UNINSTALL_UNINSTALL_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

namespace quarix {

inline constexpr int kUninstallDone = 0;       // everything undone (or, dry, would be)
inline constexpr int kUninstallLeft = 1;       // something was left (listed), or the log could not
                                               // take the record of the undo
inline constexpr int kUninstallNoSection = 2;  // no log, no such section, a bad command line
inline constexpr int kUninstallDamaged = 3;    // the log is damaged: nothing was changed

// Runs the command with the arguments after the program name. The report goes to `out`, errors to
// `err`; returns the exit code. Loads the machine into this process.
int UninstallCommand(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_UNINSTALL_COMMAND_H_
