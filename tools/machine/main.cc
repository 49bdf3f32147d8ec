// quarix-machine: creates, changes and shows emulated OS/2 machines.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/machine/commands.h"
#include "tools/machine/desktop.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: quarix-machine init DIR [--boot L] [--os 2.x|warp3|warp4|none] [--fixpak N] "
               "[--fpk N] [--drives CDE]\n       quarix-machine set DIR KEY VALUE\n"
               "       quarix-machine show DIR\n       quarix-machine desktop DIR\n"
               "       quarix-machine trust DIR FILE.pub\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 1;
  }
  const std::string command = argv[1];
  // The subcommands receive only what follows their name, without the program name or the command.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "init") return quarix::MachineInitCommand(args);
  if (command == "set") return quarix::MachineSetCommand(args);
  if (command == "show") return quarix::MachineShowCommand(args);
  if (command == "trust") return quarix::MachineTrustCommand(args);
  // The arguments are counted here because MachineDesktopCommand takes one folder rather than the
  // argument list.
  if (command == "desktop") {
    if (args.size() != 1) {
      Usage();
      return 1;
    }
    return quarix::MachineDesktopCommand(args[0]);
  }
  // Help is asked for, so usage exits 0, unlike a call with no command.
  if (command == "-h" || command == "--help" || command == "help") {
    Usage();
    return 0;
  }
  // The message names the command before usage is printed; BadInputFailsCleanly looks for "unknown
  // command".
  std::fprintf(stderr, "quarix-machine: unknown command '%s'\n", command.c_str());
  Usage();
  return 1;
}
