// What undoing a section did, step by step, for the uninstaller to print.
#ifndef QUARIX_TOOLS_UNINSTALL_UNDO_REPORT_H_
#define QUARIX_TOOLS_UNINSTALL_UNDO_REPORT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace quarix {

enum class Outcome {
  kDone,  // undone (in a dry run: would be)
  kGone,  // was gone already: nothing to undo
  kKept,  // stays on purpose: it is not the installation's to take (a system object, a folder
          // that holds another installation's files)
  kLeft,  // could not be undone and stays: listed, and the program ends with exit code 1
};

struct UndoStep {
  Outcome outcome;
  std::string text;  // one sentence without the outcome: "deleted C:\VORN\readme.txt", ...
};

struct UndoReport {
  bool dryRun = false;
  std::vector<UndoStep> steps;

  void Add(Outcome outcome, std::string text) { steps.push_back({outcome, std::move(text)}); }
  // "deleted" or, in a dry run, "would delete".
  std::string Verb(const char* done, const char* wouldDo) const { return dryRun ? wouldDo : done; }
  size_t LeftCount() const {
    size_t n = 0;
    for (const UndoStep& step : steps) n += step.outcome == Outcome::kLeft ? 1 : 0;
    return n;
  }
};

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_UNDO_REPORT_H_
