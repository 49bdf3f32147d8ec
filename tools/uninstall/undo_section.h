// Undoing one section of the install log, in the reverse of the order the installation worked in:
// the CONFIG.SYS edit (its last act), then the desktop objects, then the files, then the folders.
#ifndef QUARIX_TOOLS_UNINSTALL_UNDO_SECTION_H_
#define QUARIX_TOOLS_UNINSTALL_UNDO_SECTION_H_

#include "core/install_log_reader.h"
#include "tools/uninstall/undo_report.h"

namespace quarix {

// Undoes `section` of `log` (which holds it) on the machine of this process, or with dryRun only
// says what it would do. Every step goes on although an earlier one left something. Does not
// write the log. Needs the machine loaded; runs on one thread.
UndoReport UndoSection(const InstallLogContents& log, const LogSection& section, bool dryRun);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_UNDO_SECTION_H_
