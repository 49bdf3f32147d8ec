// `quarix-machine desktop DIR`: prints the Workplace Shell objects of a
// machine.
#ifndef QUARIX_TOOLS_MACHINE_DESKTOP_H_
#define QUARIX_TOOLS_MACHINE_DESKTOP_H_

#include <string>

namespace quarix {

// Prints the desktop objects of the machine in DIR to standard output. Returns
// the exit code: 0, or 1 with a message on standard error when DIR is not a
// usable machine.
int MachineDesktopCommand(const std::string& dir);

}  // namespace quarix

#endif  // QUARIX_TOOLS_MACHINE_DESKTOP_H_
