// The CONFIG.SYS editor.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_H_
#define QUARIX_ACTIONS_CONFIG_SYS_H_

namespace quarix {

// Applies the header's CONFIG.SYS lists to configSysPath and records every line removed or added in
// the install log. 0 written; 1 not readable or not writable.
//
// Order: the whole lines of configLineList (each equal line taken out, the line appended), then the
// SET entries, then the list-statement additions; see actions/config_sys_table.h for each
// operation. The file is never left half-written: the new text is written beside it and moved into
// place in one step. 1 also when the file is beyond the table's limits (a line longer than one
// read, more lines than the table holds, read and added together) or read-only; the file is then
// left exactly as it was and nothing is recorded. The records reach logFile only once the new file
// is in place. A setVariableList or pathAdditionList longer than its 4,999-character working copy
// is not applied (configLineList is cut to that length, as always). Runs on the wizard thread or,
// unattended, on the main thread; no lock.
int EditConfigSys();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_H_
