// Undoing the desktop objects of a section: each object its "<WPS...Add>" records name is destroyed
// by its object ID, the last made first, so that a folder's contents go before the folder.
#ifndef QUARIX_TOOLS_UNINSTALL_UNDO_DESKTOP_H_
#define QUARIX_TOOLS_UNINSTALL_UNDO_DESKTOP_H_

#include "core/install_log_reader.h"
#include "tools/uninstall/undo_report.h"

namespace quarix {

// Objects with an ID of the system's own ("<WP_...>") are never destroyed (kept): the installation
// may only have updated them. An object gone already is noted; one without an object ID cannot be
// found and is left, and so is a folder that still holds objects (the user's, or the
// installation's that have no object ID). A record with every field empty, or an object record
// without a class, requested no object and is passed over. With report->dryRun nothing is
// destroyed. Needs the machine loaded.
void UndoDesktopObjects(const LogSection& section, UndoReport* report);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_UNDO_DESKTOP_H_
