// The subcommands of quarix-machine. Each takes the arguments after its name, prints its output and
// messages, and returns the process exit code (0, or 1 with one clear message on standard error).
#ifndef QUARIX_TOOLS_MACHINE_COMMANDS_H_
#define QUARIX_TOOLS_MACHINE_COMMANDS_H_

#include <string>
#include <vector>

namespace quarix {

// init DIR [--boot L] [--os 2.x|warp3|warp4|none] [--fixpak N] [--fpk N] [--drives CDE]
int MachineInitCommand(const std::vector<std::string>& args);
// set DIR KEY VALUE
int MachineSetCommand(const std::vector<std::string>& args);
// show DIR: the settings, each drive with its free space, the level files read back.
int MachineShowCommand(const std::vector<std::string>& args);
// trust DIR FILE.pub: adds the key of a public key file (core/trust_list.h) to the machine's trust
// list, <boot>:\OS2\INSTALL\QUARIX.KEY, made when missing. A key listed already is not added
// twice; a list that is malformed or unreadable is left alone (1 with a message).
int MachineTrustCommand(const std::vector<std::string>& args);

}  // namespace quarix

#endif  // QUARIX_TOOLS_MACHINE_COMMANDS_H_
