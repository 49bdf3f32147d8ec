// Undoing the files and folders of a section: its files deleted (last written first), then its
// folders removed when empty, deepest first (tools/uninstall/section_paths.h says which folders
// and which of them are the installation's own).
#ifndef QUARIX_TOOLS_UNINSTALL_UNDO_FILES_H_
#define QUARIX_TOOLS_UNINSTALL_UNDO_FILES_H_

#include <map>
#include <string>

#include "core/install_log_reader.h"
#include "tools/uninstall/section_paths.h"
#include "tools/uninstall/undo_report.h"

namespace quarix {

// The files and folders of the other sections that are not undone, by path key, with the section
// they belong to. An own folder that stays only because it holds such things is kept: it is still
// another installation's.
using OtherInstallations = std::map<std::string, const LogSection*>;
OtherInstallations OtherInstallationsOf(const InstallLogContents& log, int exceptSection);

// Each original the section kept is put back first, over the file the section wrote when that is
// still what it wrote (size and CRC), or where nothing stands now; a file changed since stays and
// so does its original, kept, and both are listed as left. A path that a later installation
// (section number above sectionNumber, not undone) replaced again stays as it is, its original
// still kept, and the report says so.
//
// A file that is read-only, in use or a folder now is left; one already gone is noted. An own
// folder that is not empty stays: left, with what it holds, when that is something the
// installation did not write or could not remove; kept when it is only another installation's.
// With report->dryRun nothing is changed: what would be deleted is counted as gone when the
// folders are looked at. Needs the machine loaded.
void UndoFilesAndFolders(const SectionPaths& paths, const OtherInstallations& others,
                         int sectionNumber, UndoReport* report);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_UNDO_FILES_H_
