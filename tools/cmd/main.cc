// quarix-cmd /c FILE ARGS... : runs a batch file (or one built-in command line) on the machine
// named by QUARIX_MACHINE, starting in QUARIX_CURRENT_DIR ("C:\VORN\disk") when set.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/machine.h"
#include "tools/cmd/batch.h"
#include "tools/cmd/text.h"

int main(int argc, char** argv) {
  if (argc < 3 || !quarix::cmdtext::SameIgnoringCase(argv[1], "/c")) {
    std::fprintf(stderr, "usage: quarix-cmd /c FILE [ARGS...]\n");
    return 1;
  }
  std::string error;
  if (!platform::LoadCurrentMachine(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (const char* dir = std::getenv("QUARIX_CURRENT_DIR"); dir && dir[0] && dir[1] == ':') {
    const char letter = static_cast<char>(dir[0] & ~0x20);
    platform::Os().SetDefaultDisk(static_cast<uint32_t>(letter - 'A' + 1));
    platform::Os().SetCurrentDir(dir);
  }
  quarix::BatchInterpreter interpreter(stdout);
  int code;
  if (quarix::BatchInterpreter::IsBuiltin(argv[2])) {
    std::string line;
    for (int i = 2; i < argc; ++i) line += (i > 2 ? " " : "") + std::string(argv[i]);
    code = interpreter.RunCommandLine(line);
  } else {
    std::vector<std::string> args(argv + 2, argv + argc);
    code = interpreter.RunBatch(quarix::cmdtext::Unquote(args[0]), args);
  }
  std::fflush(stdout);
  return code;
}
