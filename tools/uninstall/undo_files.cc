#include "tools/uninstall/undo_files.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/kept_path.h"
#include "payload/file_keeper.h"
#include "platform/env.h"
#include "tools/uninstall/recorded_paths.h"

namespace quarix {

namespace {

// Why a folder holds what it holds, the most telling reason first.
enum class Holds { kForeign, kLeftOver, kOthers };

struct Undo {
  const OtherInstallations& others;
  UndoReport* report;
  std::set<std::string> removed;               // keys of what this run deleted (or would)
  std::set<std::string> leftOver;              // keys of files of this section that stay
  std::map<std::string, Holds> stayedFolders;  // keys of folders that stay, and why

  void File(const SectionFile& file);
  // Puts the original back, or says why it stays kept. True when the path is dealt with and its
  // file must not be deleted.
  bool Kept(const SectionKept& kept, int sectionNumber);
  void Folder(const SectionFolder& folder);
  Holds Classify(const std::string& entryKey) const;
};

Holds Undo::Classify(const std::string& entryKey) const {
  if (const auto stayed = stayedFolders.find(entryKey); stayed != stayedFolders.end()) {
    return stayed->second;
  }
  if (leftOver.count(entryKey) != 0) return Holds::kLeftOver;
  if (others.count(entryKey) != 0) return Holds::kOthers;
  return Holds::kForeign;
}

std::string Section(const LogSection& s) {
  return "section " + std::to_string(s.number) + " (" + s.product + " " + s.version + ")";
}

// Why a file stays, from the code of its delete and, when it could be read, its status.
std::string Reason(platform::ApiRet rc, const platform::FileStatus* status) {
  if (rc == platform::ERROR_SHARING_VIOLATION) return "it is in use";
  if (status != nullptr && status->isDirectory) return "it is a folder now";
  if (status != nullptr && status->readOnly) return "it is read-only";
  return "error " + std::to_string(rc);
}

bool IsMissing(platform::ApiRet rc) {
  return rc == platform::ERROR_FILE_NOT_FOUND || rc == platform::ERROR_PATH_NOT_FOUND;
}

void Undo::File(const SectionFile& file) {
  platform::Env& os = platform::Os();
  platform::FileStatus status;
  const platform::ApiRet found = os.QueryPathInfo(file.path, &status);
  platform::ApiRet rc = found;
  if (found == platform::NO_ERROR) {
    // A dry run foresees what the delete would say of a folder or a read-only file.
    rc = !report->dryRun                         ? os.DeleteFile(file.path)
         : status.isDirectory || status.readOnly ? platform::ERROR_ACCESS_DENIED
                                                 : platform::NO_ERROR;
  }
  if (rc == platform::NO_ERROR) {
    removed.insert(PathKey(file.path));
    report->Add(Outcome::kDone, report->Verb("deleted ", "would delete ") + file.path);
  } else if (IsMissing(rc)) {
    report->Add(Outcome::kGone, file.path + " is gone already");
  } else {
    leftOver.insert(PathKey(file.path));
    const bool known = found == platform::NO_ERROR;
    report->Add(Outcome::kLeft, file.path + " stays: " + Reason(rc, known ? &status : nullptr));
  }
}

// The names in a folder (without "." and ".."); false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  platform::Env& os = platform::Os();
  const uint32_t all = platform::FILE_DIRECTORY | platform::FILE_HIDDEN | platform::FILE_SYSTEM |
                       platform::FILE_READONLY | platform::FILE_ARCHIVED;
  platform::FindHandle handle = 0;
  platform::FindResult found;
  platform::ApiRet rc = os.FindFirst(folder + "\\*", all, &handle, &found);
  if (rc == platform::ERROR_NO_MORE_FILES) return true;
  if (rc != platform::NO_ERROR) return false;
  do {
    if (found.name != "." && found.name != "..") names->push_back(found.name);
  } while (os.FindNext(handle, &found) == platform::NO_ERROR);
  os.FindClose(handle);
  return true;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < 3; ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
  return text;
}

void Undo::Folder(const SectionFolder& folder) {
  platform::Env& os = platform::Os();
  const std::string key = PathKey(folder.path);
  platform::FileStatus status;
  if (os.QueryPathInfo(folder.path, &status) != platform::NO_ERROR) {
    if (folder.own) report->Add(Outcome::kGone, "folder " + folder.path + " is gone already");
    return;
  }
  std::vector<std::string> names;
  if (!status.isDirectory || !ListFolder(folder.path, &names)) {
    if (folder.own) report->Add(Outcome::kLeft, folder.path + " stays: it is not a folder now");
    return;
  }
  std::erase_if(names, [&](const std::string& name) {
    return removed.count(PathKey(folder.path + "\\" + name)) != 0;
  });

  if (names.empty()) {
    const platform::ApiRet rc = report->dryRun ? platform::NO_ERROR : os.DeleteDir(folder.path);
    if (rc == platform::NO_ERROR) {
      removed.insert(key);
      report->Add(Outcome::kDone,
                  report->Verb("removed folder ", "would remove folder ") + folder.path);
    } else {
      stayedFolders[key] = Holds::kLeftOver;
      if (folder.own) {
        const std::string why = rc == platform::ERROR_CURRENT_DIRECTORY
                                    ? "it is a current directory"
                                    : "error " + std::to_string(rc);
        report->Add(Outcome::kLeft, "folder " + folder.path + " stays: " + why);
      }
    }
    return;
  }

  // What it still holds, by why: nobody's in the log, this installation's that could not go, or
  // another installation's.
  std::vector<std::string> foreign, ours;
  const LogSection* other = nullptr;
  for (const std::string& name : names) {
    const std::string entry = PathKey(folder.path + "\\" + name);
    switch (Classify(entry)) {
      case Holds::kForeign:
        foreign.push_back(name);
        break;
      case Holds::kLeftOver:
        ours.push_back(name);
        break;
      case Holds::kOthers:
        if (const auto theirs = others.find(entry); other == nullptr && theirs != others.end()) {
          other = theirs->second;
        }
        break;
    }
  }
  const Holds holds = !foreign.empty() ? Holds::kForeign
                      : !ours.empty()  ? Holds::kLeftOver
                                       : Holds::kOthers;
  stayedFolders[key] = holds;
  if (!folder.own) return;
  const std::string stays = "folder " + folder.path + " stays: ";
  if (holds == Holds::kForeign) {
    report->Add(Outcome::kLeft,
                stays + "it holds what the installation did not write (" + Listed(foreign) + ")");
  } else if (holds == Holds::kLeftOver) {
    report->Add(Outcome::kLeft,
                stays + "it still holds what could not be removed (" + Listed(ours) + ")");
  } else {
    report->Add(Outcome::kKept, stays + "it holds files of " +
                                    (other != nullptr ? Section(*other) : "another installation"));
  }
}

// Whether the file at the path of a kept original whose kept file is not there is what the
// installation wrote. Without the kept file the original was never moved aside (the run ended
// right after the record) or was put back already (a run rolled back): what stands there is then
// the original, unless it is the installation's file, which goes as any other file of it.
bool IsWhatWasWritten(const KeptRecord& record) {
  platform::FileStatus status;
  uint32_t crc = 0;
  uint64_t size = 0;
  return platform::Os().QueryPathInfo(record.original, &status) == platform::NO_ERROR &&
         !status.isDirectory && status.size == record.size &&
         FileCrc(platform::Os(), record.original, &crc, &size) && crc == record.crc &&
         size == record.size;
}

bool Undo::Kept(const SectionKept& kept, int sectionNumber) {
  const KeptRecord& record = kept.record;
  const std::string keptPath = KeptPath(record.original, record.name);
  if (const auto later = others.find(PathKey(record.original));
      later != others.end() && later->second->number > sectionNumber) {
    report->Add(Outcome::kKept, record.original + " stays: " + Section(*later->second) +
                                    " replaced it again; the original stays kept as " + keptPath +
                                    " until that section is undone");
    return true;
  }
  platform::FileStatus status;
  const bool keptThere = platform::Os().QueryPathInfo(keptPath, &status) == platform::NO_ERROR;
  if (report->dryRun) {
    if (!keptThere) return !IsWhatWasWritten(record);
    report->Add(Outcome::kDone, "would put back " + record.original + " from " + keptPath);
    return true;
  }
  platform::ApiRet error = platform::NO_ERROR;
  switch (RestoreKept(platform::Os(), record, true, &error)) {
    case RestoreResult::kRestored:
      report->Add(Outcome::kDone, "put back " + record.original +
                                      ", the file the installation "
                                      "replaced");
      return true;
    case RestoreResult::kNothingKept:
      return !IsWhatWasWritten(record);
    case RestoreResult::kChangedSince:
      leftOver.insert(PathKey(record.original));
      report->Add(Outcome::kLeft, record.original +
                                      " stays: it was changed since the installation wrote it; "
                                      "the original stays kept as " +
                                      keptPath);
      return true;
    case RestoreResult::kFailed:
      leftOver.insert(PathKey(record.original));
      report->Add(Outcome::kLeft, record.original + " could not be put back (error " +
                                      std::to_string(error) + "); the original stays kept as " +
                                      keptPath);
      return true;
  }
  return true;
}

}  // namespace

OtherInstallations OtherInstallationsOf(const InstallLogContents& log, int exceptSection) {
  OtherInstallations others;
  for (const LogSection& section : log.sections) {
    if (section.undone || section.number == exceptSection) continue;
    const SectionPaths paths = PathsOf(section);
    for (const SectionFile& file : paths.files) others[PathKey(file.path)] = &section;
    for (const SectionFolder& folder : paths.folders) others[PathKey(folder.path)] = &section;
  }
  return others;
}

void UndoFilesAndFolders(const SectionPaths& paths, const OtherInstallations& others,
                         int sectionNumber, UndoReport* report) {
  Undo undo{others, report, {}, {}, {}};
  std::set<std::string> seen;
  // Last kept first: a path replaced twice in one run gets the first original back in the end.
  for (auto kept = paths.kept.rbegin(); kept != paths.kept.rend(); ++kept) {
    if (undo.Kept(*kept, sectionNumber)) seen.insert(PathKey(kept->record.original));
  }
  for (auto file = paths.files.rbegin(); file != paths.files.rend(); ++file) {
    if (seen.insert(PathKey(file->path)).second) undo.File(*file);
  }
  for (const LogRecord* record : paths.unplaced) {
    report->Add(Outcome::kLeft, "folder record \"" + record->fields[0] + "\" of line " +
                                    std::to_string(record->line) +
                                    " names no place: its run's base directory is not recorded");
  }
  std::vector<SectionFolder> folders = paths.folders;
  std::sort(folders.begin(), folders.end(), [](const SectionFolder& a, const SectionFolder& b) {
    const int da = PathDepth(a.path), db = PathDepth(b.path);
    return da != db ? da > db : a.line > b.line;
  });
  for (const SectionFolder& folder : folders) undo.Folder(folder);
}

}  // namespace quarix
