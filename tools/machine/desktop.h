// `quarix-machine desktop DIR`: prints the Workplace Shell objects of a
// machine.
#ifndef QUARIX_TOOLS_MACHINE_DESKTOP_H_
#define QUARIX_TOOLS_MACHINE_DESKTOP_H_

#include <string>
#include <vector>

#include "platform/env.h"

namespace quarix {

// Prints the desktop objects of the machine in DIR to standard output. Returns the exit code: 0, or
// 1 with a message on standard error when DIR is not a usable machine.
int MachineDesktopCommand(const std::string& dir);

// The objects as a tree: each object on a line of its own (class, title, object ID, location, setup
// string), indented two blanks under the folder that holds it, in creation order. Objects whose
// location is not in the store follow at the top level.
std::string FormatDesktopTree(const std::vector<platform::DesktopObject>& objects);

}  // namespace quarix

#endif  // QUARIX_TOOLS_MACHINE_DESKTOP_H_
