// The CONFIG.SYS editor.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_H_
#define QUARIX_ACTIONS_CONFIG_SYS_H_

#include "core/install_context.h"

namespace quarix {

// Applies the header's CONFIG.SYS lists (of ctx's state) to configSysPath and records every line
// removed or added in the install log. 0 written; 1 when the file was not changed, after a message
// (ReportError, so the installation does not count as finished) that says why and lists the changes
// to make by hand.
//
// Order: the whole lines of configLineList (each equal line taken out, the line appended), then the
// SET entries, then the list-statement additions; see actions/config_sys_table.h for each
// operation. The file is read, changed and written while the ConfigSysLock is owned
// (actions/config_sys_lock.h), so installers running at the same time edit it one after the other,
// each as the other left it. It is never left half-written: the new text is written to a side file
// of this process and moved into place in one step; side files that runs killed midway left behind
// are deleted first.
//
// The file is not changed (1) when it cannot be read or is beyond the table's limits (a line
// longer than one read, more lines than the table holds, read and added together), when it is
// read-only, when the new file cannot be written, or when a value does not fit its buffer after
// expansion, or when a change holds a control character (a line break would split its line and
// forge a log record); nothing is recorded then. The records reach logFile only once the new file
// is in place; a record that cannot be written is reported (ReportLogWriteFailure) and gives 1. A
// setVariableList or pathAdditionList longer than its 4,999-character working copy is not applied
// (configLineList is cut to that length, as always). Runs on the wizard thread or, unattended, on
// the main thread.
int EditConfigSys(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_H_
