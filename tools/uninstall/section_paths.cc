#include "tools/uninstall/section_paths.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/text.h"
#include "tools/uninstall/recorded_paths.h"

namespace quarix {

namespace {

// A recorded folder with "/" turned into "\" and no separator at its end.
std::string Tidy(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

// The run's base directory, ending with "\", from a relative folder record right before the record
// of the file written into it: the file's full path is the base, the folder, "\" and its name.
std::string BaseDirectory(const LogSection& section) {
  const std::vector<LogRecord>& records = section.records;
  for (size_t i = 1; i < records.size(); ++i) {
    const LogRecord& folder = records[i - 1];
    if (records[i].tag != LogTag::kFileInst || folder.tag != LogTag::kNewDir ||
        !IsRelativePath(folder.fields[0])) {
      continue;
    }
    const std::string relative = Tidy(folder.fields[0]);
    std::string file = Tidy(records[i].fields[0]);
    const size_t name = file.rfind('\\');
    if (name == std::string::npos || name <= relative.size()) continue;
    const std::string directory = file.substr(0, name);
    const size_t base = directory.size() - relative.size();
    if (directory[base - 1] == '\\' &&
        platform::EqualsIgnoringCase(std::string_view(directory).substr(base), relative)) {
      return directory.substr(0, base);
    }
  }
  return "";
}

}  // namespace

SectionPaths PathsOf(const LogSection& section) {
  SectionPaths paths;
  std::map<std::string, SectionFolder> folders;  // by key
  auto add = [&](const std::string& path, bool own, int line) {
    if (path.empty()) return;
    auto [it, added] = folders.try_emplace(PathKey(path), SectionFolder{path, own, line});
    if (!added) it->second.own = it->second.own || own;
  };

  // A "<FileRemoved>" record takes back the "<FileInst>" records of its path before it: the file
  // was deleted again after its data failed. A later one stands.
  std::set<const LogRecord*> takenBack;
  std::multimap<std::string, const LogRecord*> written;  // by path key
  for (const LogRecord& record : section.records) {
    if (record.tag == LogTag::kFileInst) {
      written.emplace(PathKey(FullPath(record.fields[0])), &record);
    } else if (record.tag == LogTag::kFileRemoved) {
      const auto [first, last] = written.equal_range(PathKey(FullPath(record.fields[0])));
      for (auto it = first; it != last; ++it) takenBack.insert(it->second);
    }
  }

  const bool keeping = std::any_of(section.records.begin(), section.records.end(),
                                   [](const LogRecord& r) { return r.tag == LogTag::kKeeping; });
  const std::string base = BaseDirectory(section);
  std::vector<std::string> recordedFolders;
  for (const LogRecord& record : section.records) {
    if (record.tag == LogTag::kFileInst) {
      if (takenBack.count(&record) != 0) continue;
      const std::string file = FullPath(record.fields[0]);
      paths.files.push_back({file, record.line});
      if (!keeping) add(FolderAbove(file), true, record.line);
    } else if (record.tag == LogTag::kFileKept) {
      SectionKept kept;
      kept.record.original = FullPath(record.fields[0]);
      kept.record.name = record.fields[1];
      kept.record.crc = static_cast<uint32_t>(std::strtoul(record.fields[2].c_str(), nullptr, 16));
      kept.record.size = std::strtoull(record.fields[3].c_str(), nullptr, 10);
      kept.line = record.line;
      paths.kept.push_back(std::move(kept));
    } else if (record.tag == LogTag::kFilePutBack) {
      const std::string key = PathKey(FullPath(record.fields[0]));
      std::erase_if(paths.kept,
                    [&](const SectionKept& k) { return PathKey(k.record.original) == key; });
    } else if (record.tag == LogTag::kDirMade) {
      const std::string folder = FullPath(Tidy(record.fields[0]));
      if (FolderAbove(folder).empty() && folder.size() <= 3) continue;
      add(folder, true, record.line);
    } else if (keeping) {
      // "<NewDir>" records name folders that were there before as well: "<DirMade>" says which
      // the run made.
      continue;
    } else if (record.tag == LogTag::kNewDir) {
      std::string folder = Tidy(record.fields[0]);
      if (IsRelativePath(folder)) {
        if (base.empty()) {
          paths.unplaced.push_back(&record);
          continue;
        }
        folder = base + folder;
      }
      folder = FullPath(folder);
      // A drive root is never made, whatever a record says.
      if (FolderAbove(folder).empty() && folder.size() <= 3) continue;
      recordedFolders.push_back(PathKey(folder));
      add(folder, false, record.line);
    }
  }

  // A recorded folder that no other folder of the section lies in is the deepest there.
  for (const std::string& key : recordedFolders) {
    const std::string inside = key + "\\";
    const bool holdsAnother = std::any_of(folders.begin(), folders.end(), [&](const auto& f) {
      return f.first.compare(0, inside.size(), inside) == 0;
    });
    if (!holdsAnother) folders.at(key).own = true;
  }

  std::vector<SectionFolder> found;
  for (const auto& [key, folder] : folders) found.push_back(folder);
  // The folders above those are the section's only when it does not say which it made.
  if (keeping) found.clear();
  for (const SectionFolder& folder : found) {
    for (std::string above = FolderAbove(folder.path); !above.empty(); above = FolderAbove(above)) {
      add(above, false, folder.line);
    }
  }
  for (auto& [key, folder] : folders) paths.folders.push_back(std::move(folder));
  return paths;
}

}  // namespace quarix
