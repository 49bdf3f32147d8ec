/*
 * Undoes a run of CONFIG.SYS edits on an in-memory table while holding the config lock. The
 * records are grouped into edits and undone newest first on the table read from the file, and the
 * table is written back unless this is a dry run. The undo steps are collected in a separate list.
 * They are added to the caller's list only after the write (or the dry run's read-only check)
 * succeeds, so a failed call reports only the reason it failed.
 */
#include "actions/config_sys_undo.h"

#include <optional>

#include "actions/config_sys_lock.h"
#include "actions/config_sys_table.h"
#include "platform/env.h"

namespace quarix {

namespace {

// The "<CFRemLine>" records in a row and the "<CFAddLine>" after them. A run of removals that no
// addition follows has no added line (the editor never writes one, but the records say no more).
struct Edit {
  std::vector<std::string> removed;
  std::optional<std::string> added;
};

// Each added record closes the pending edit, so Rem B, Rem C, Add X, Add Y gives {B,C → X} and {→
// Y}; removals left over at the end become a last edit with no added line.
std::vector<Edit> GroupEdits(const std::vector<ConfigSysRecord>& records) {
  std::vector<Edit> edits;
  Edit pending;
  for (const ConfigSysRecord& record : records) {
    if (!record.added) {
      pending.removed.push_back(record.line);
      continue;
    }
    pending.added = record.line;
    edits.push_back(std::move(pending));
    pending = Edit();
  }
  if (!pending.removed.empty()) edits.push_back(std::move(pending));
  return edits;
}

// Undoes one edit on the table. False when its added line was not found.
bool UndoEdit(const Edit& edit, std::vector<std::string>* lines,
              std::vector<ConfigSysUndoStep>* steps) {
  auto at = lines->end();
  if (edit.added) {
    // Walks backwards so that when the added text occurs more than once, the last occurrence is
    // the one taken out.
    for (auto it = lines->end(); it != lines->begin();) {
      if (*--it == *edit.added) {
        at = it;
        break;
      }
    }
  }
  const bool found = at != lines->end();
  if (edit.added && !found) steps->push_back({ConfigSysUndoStep::kNotFound, *edit.added});
  if (found) {
    steps->push_back({ConfigSysUndoStep::kTakenOut, *edit.added});
    at = lines->erase(at);
  }
  // When the added line was found, the removed lines take its place; otherwise at is still end()
  // and they are appended.
  at = lines->insert(at, edit.removed.begin(), edit.removed.end());
  for (const std::string& line : edit.removed) {
    steps->push_back({found ? ConfigSysUndoStep::kPutBack : ConfigSysUndoStep::kAppended, line});
  }
  return !edit.added || found;
}

}  // namespace

bool UndoConfigSysEdits(const std::string& path, const std::vector<ConfigSysRecord>& records,
                        bool dryRun, std::vector<ConfigSysUndoStep>* steps) {
  if (records.empty()) return true;
  ConfigSysLock lock;
  if (!lock.owned()) {
    steps->push_back({ConfigSysUndoStep::kNotLocked, path});
    return false;
  }
  ConfigTable table;
  if (ReadConfigSys(path, &table) != 0) {
    steps->push_back({ConfigSysUndoStep::kNotRead, path});
    return false;
  }
  const std::vector<Edit> edits = GroupEdits(records);
  std::vector<ConfigSysUndoStep> planned;
  bool allUndone = true;
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    // UndoEdit comes first in the && so that every edit is still undone after an earlier one has
    // failed.
    allUndone = UndoEdit(*edit, &table.lines, &planned) && allUndone;
  }
  if (dryRun) {
    platform::FileStatus status;
    if (platform::Os().QueryPathInfo(path, &status) == platform::NO_ERROR && status.readOnly) {
      steps->push_back({ConfigSysUndoStep::kNotWritten, path});
      return false;
    }
  } else if (WriteConfigSys(path, &table) != 0) {
    steps->push_back({ConfigSysUndoStep::kNotWritten, path});
    return false;
  }
  steps->insert(steps->end(), planned.begin(), planned.end());
  return allUndone;
}

}  // namespace quarix
