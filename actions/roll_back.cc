/*
 * Closes an aborted run's log section, undoes the run's files through RemoveInstalledFiles, and
 * turns the clean-up's two lists into one console line.
 */
#include "actions/roll_back.h"

#include <vector>

#include "actions/cleanup.h"
#include "core/install_context.h"
#include "core/install_log.h"
#include "platform/errors.h"

namespace quarix {

namespace {

// Separates items with ", "; an empty list gives "", and {"A", "B"} gives "A, B".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + items[i];
  return text;
}

}  // namespace

std::string RollBackAbortedRun(InstallContext& ctx) {
  InstallLog& log = ctx.state.logFile;
  if (log.is_open()) {
    const bool written = log.Write("%s", kLogRemovedEnd);
    // The close is tried even when the write failed, and a single report covers either failure.
    const bool closed = log.Close() == platform::NO_ERROR;
    if (!written || !closed) ReportLogWriteFailure(ctx);
  }
  const CleanupResult result = RemoveInstalledFiles(ctx);
  if (result.notPutBack.empty() && result.leftFiles.empty()) {
    return "The installation was rolled back.";
  }
  std::string line = "The installation was rolled back, but";
  if (!result.notPutBack.empty()) {
    line += " these files could not be put back: " + Joined(result.notPutBack);
    // With both lists filled, the line reads "…but these files could not be put back: A; and these
    // files it wrote could not be deleted: B."
    if (!result.leftFiles.empty()) line += "; and";
  }
  if (!result.leftFiles.empty()) {
    line += " these files it wrote could not be deleted: " + Joined(result.leftFiles);
  }
  return line + ".";
}

}  // namespace quarix
