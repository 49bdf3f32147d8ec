// Fuzz target: the batch interpreter of quarix-cmd.
//
// Input: the bytes of the batch file C:\FUZZ.CMD, run with the arguments "one" and "two".
//
// The machine is bare with drives C and D and a few files to copy, delete and call. A batch file
// may loop on purpose, so each run stops after kLineLimit lines. Beyond the sanitizers, the target
// aborts when the interpreter writes or deletes outside the machine's drives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/sandbox.h"
#include "testing/host_files.h"
#include "tools/cmd/batch.h"

namespace {

using quarix::fuzz::Fatal;

const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"C/VORN/DISK/setup.cmd", "@echo off\r\necho setup %1\r\nexit /b 3\r\n"},
    {"C/VORN/readme.txt", "text\r\n"},
    {"D/APPS/tool.cmd", "echo tool\r\n"},
};

// Enough for every seed and far more than a run of the fuzzer needs to reach the interpreter's
// paths; small enough that a loop costs a few milliseconds.
constexpr size_t kLineLimit = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarix::fuzz::FuzzMachine machine({.bare = true}, kFiles);
  static FILE* console = std::fopen("/dev/null", "w");
  if (console == nullptr) Fatal("cannot open /dev/null");
  machine.Reset();
  quarix::testing::WriteHostFile(machine.machine().Host("C/FUZZ.CMD"),
                                 std::string(reinterpret_cast<const char*>(data), size));
  {
    quarix::fuzz::WriteGuard guard(machine.root());
    quarix::BatchInterpreter interpreter(console);
    interpreter.LimitLines(kLineLimit);
    interpreter.RunBatch("C:\\FUZZ.CMD", {"C:\\FUZZ.CMD", "one", "two"});
    guard.Check();
  }
  return 0;
}
