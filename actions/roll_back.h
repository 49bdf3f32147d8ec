// Rolling back an unattended installation that failed: a fleet can run the installer again on a
// machine that is as it was before.
#ifndef QUARIX_ACTIONS_ROLL_BACK_H_
#define QUARIX_ACTIONS_ROLL_BACK_H_

#include <string>

namespace quarix {

class InstallContext;

// Ends the run's log section in ctx with "<Removed>" and "<End>" and closes the log (a record or a
// close that fails is reported with ReportLogWriteFailure), then undoes the section's files and
// folders (RemoveInstalledFiles, actions/cleanup.h): the files it wrote deleted, the originals it
// kept put back, the folders it made removed. Returns the console line that says so: "The
// installation was rolled back." or, when something could not be undone, which files. Main thread,
// after the run ended aborted; the desktop objects and CONFIG.SYS are not touched (an aborted run
// makes none).
std::string RollBackAbortedRun(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_ROLL_BACK_H_
