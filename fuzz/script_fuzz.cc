// Fuzz target: the parser of the script display's user scripts.
//
// Input: the script text.
//
// Beyond the sanitizers, the target aborts when an accepted script yields a line with a verb the
// display does not know or a line number out of order, or when a refused one gives no
// "line N: ..." error.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "display/script.h"
#include "fuzz/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quarix::fuzz::Fatal;
  static const std::set<std::string> kVerbs = {"expect", "click",  "check", "type", "select",
                                               "open",   "answer", "key",   "close"};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<quarix_display::ScriptLine> lines;
  std::string error;
  if (quarix_display::ParseScript(text, &lines, &error)) {
    int last = 0;
    for (const auto& line : lines) {
      if (!kVerbs.count(line.verb)) Fatal("accepted the verb \"" + line.verb + "\"");
      if (line.number <= last) Fatal("line numbers out of order");
      last = line.number;
    }
  } else if (error.rfind("line ", 0) != 0) {
    Fatal("a refused script without a line number: " + error);
  }
  return 0;
}
