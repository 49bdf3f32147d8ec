// Undoing the CONFIG.SYS edit of one installation from its "<CFRemLine>" and "<CFAddLine>" records.
//
// The editor (actions/config_sys.h) records a line it replaced, or took out because it equals a
// line it adds, as "<CFRemLine>" right before the "<CFAddLine>" of the line put in; a line it only
// added has an "<CFAddLine>" alone. So the records fall into edits: the "<CFRemLine>" records in a
// row and the "<CFAddLine>" after them. Undoing an edit takes the added line out and puts the
// removed lines back where it stood, in their order; edits are undone last first, so that an edit
// that changed a line another edit of the same run had put in is taken back first.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_UNDO_H_
#define QUARIX_ACTIONS_CONFIG_SYS_UNDO_H_

#include <string>
#include <vector>

namespace quarix {

// One "<CFRemLine>" (added false) or "<CFAddLine>" (added true) record of a file, in log order.
struct ConfigSysRecord {
  bool added = false;
  std::string line;
};

struct ConfigSysUndoStep {
  enum Kind {
    kTakenOut,    // an added line was taken out
    kPutBack,     // a removed line went back where the added line stood
    kAppended,    // a removed line went back at the end: the added line was not found
    kNotFound,    // an added line is no longer in the file (changed or taken out since); left
    kNotRead,     // the file cannot be read, or is beyond the editor's limits; nothing changed
    kNotWritten,  // the file cannot be written (read-only, disk full); nothing changed
    kNotLocked,   // another program's edit could not be waited for; nothing changed
  };
  Kind kind;
  std::string line;  // the line; the file's path for kNotRead, kNotWritten and kNotLocked
};

// Undoes the records of the file at path (an OS/2 path) in one read-modify-write: the file is read
// into the editor's table, every edit is undone on the table, and the table is written back the
// way the editor writes it (beside the file, then moved into place in one step), so a failure
// leaves the old file whole. An added line is found by its exact text, the last one in the file
// when it occurs more than once. With dryRun the file is read but never written; a read-only file
// is then reported as kNotWritten all the same.
//
// Appends one step per line handled to *steps, in the order the edits were undone. True when every
// record was undone (or would be); false when something was left (kNotFound, kNotRead,
// kNotWritten, kNotLocked). The whole call runs while the ConfigSysLock is owned, as the editor's
// does, so an installer running at the same time edits the file before or after, never between.
bool UndoConfigSysEdits(const std::string& path, const std::vector<ConfigSysRecord>& records,
                        bool dryRun, std::vector<ConfigSysUndoStep>* steps);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_UNDO_H_
