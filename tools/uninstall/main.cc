// quarix-uninstall: undoes an installation recorded in the install log of a machine.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/uninstall/uninstall_command.h"

int main(int argc, char** argv) {
  // The arguments without the program name.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for among all arguments before anything runs, so it wins over any other option
  // and nothing is changed.
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::printf(
          "usage: quarix-uninstall [--machine DIR] [--list] [--dry-run] [--section N]\n"
          "Undoes the latest complete installation in the machine's install log (or section N\n"
          "as --list numbers them): files, folders, desktop objects and CONFIG.SYS lines.\n"
          "Exit codes: 0 everything undone, 1 something was left (listed), 2 no log or no such\n"
          "section, 3 the log is damaged (nothing is changed).\n");
      return 0;
    }
  }
  // The command's code is returned as it is, with the meanings the help text lists.
  const int code = quarix::UninstallCommand(args, stdout, stderr);
  std::fflush(stdout);
  return code;
}
