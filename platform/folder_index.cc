/*
 * Caches, for each host folder, the set of names it holds, and lists the folder again only when
 * its stamp differs. The stamp is made of device, inode, and the modification and change times,
 * each down to the nanosecond. Find stamps the folder and lists it if needed; FindCurrent answers
 * only from an entry whose stamp matches one the caller already holds. A caller that changes a
 * folder passes the stamp it took beforehand to Added, Removed, Renamed or Touched. The entry is
 * patched and restamped only when that stamp still equals the cached one; otherwise it is dropped.
 * Trim evicts the least recently used entries beyond a count or memory limit.
 */
#include "platform/folder_index.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

namespace platform {

FolderStamp FolderStamp::Of(const struct stat& st) {
  FolderStamp stamp;
  stamp.valid = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;
  return stamp;
}

// An invalid stamp equals nothing, not even another invalid stamp, so it can never match a cached
// entry. Comparing nanoseconds tells apart two changes made within the same second.
bool FolderStamp::operator==(const FolderStamp& other) const {
  return valid && other.valid && device == other.device && inode == other.inode &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

namespace {

// The folder's stamp now; invalid when it is not a folder that can be reached.
FolderStamp StampNow(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return FolderStamp::Of(st);
}

}  // namespace

// Linear scan; Trim keeps the entry count at most kMaxIndexedFolders.
FolderIndex::Entry* FolderIndex::Lookup(const std::string& folder) {
  for (auto& entry : entries_) {
    if (entry->folder == folder) return entry.get();
  }
  return nullptr;
}

bool FolderIndex::List(const std::string& folder, FolderNames* names) {
  ++listings_;
  // Cleared first, so a failed opendir leaves no stale names behind.
  names->Clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const struct dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    names->Add(name);
  }
  closedir(dir);
  return true;
}

std::string FolderIndex::Find(const std::string& folder, std::string_view name, FolderStamp* seen) {
  *seen = FolderStamp();
  // The stamp is taken before listing: a change while the listing runs then shows as a changed
  // stamp at the next lookup.
  const FolderStamp now = StampNow(folder);
  // The folder is gone or is no longer a folder: its entry is dropped, and the caller gets an
  // empty name with an invalid stamp.
  if (!now.valid) {
    Forget(folder);
    return "";
  }
  Entry* entry = Lookup(folder);
  if (entry == nullptr || !(entry->stamp == now)) {
    if (entry == nullptr) {
      entries_.push_back(std::make_unique<Entry>());
      entry = entries_.back().get();
      entry->folder = folder;
    }
    // A failed listing also drops an entry that was only just created.
    if (!List(folder, &entry->names)) {
      Forget(folder);
      return "";
    }
    entry->stamp = now;
  }
  // The counter value orders entries for eviction in Trim.
  entry->lastUse = ++clock_;
  *seen = now;
  std::string found(entry->names.Find(name));
  // Trim spares this entry, so the lookup that just used it cannot evict it.
  Trim(entry);
  return found;
}

bool FolderIndex::FindCurrent(const std::string& folder, const FolderStamp& now,
                              std::string_view name, std::string* found) {
  Entry* entry = Lookup(folder);
  // Neither stat nor listing happens here; false tells the caller to fall back to Find.
  if (entry == nullptr || !(entry->stamp == now)) return false;
  entry->lastUse = ++clock_;
  *found = entry->names.Find(name);
  return true;
}

FolderStamp FolderIndex::Check(const std::string& folder) {
  Entry* entry = Lookup(folder);
  if (entry == nullptr) return {};
  const FolderStamp now = StampNow(folder);
  return entry->stamp == now ? now : FolderStamp();
}

FolderIndex::Entry* FolderIndex::ForChange(const std::string& folder, const FolderStamp& before) {
  Entry* entry = Lookup(folder);
  if (entry == nullptr) return nullptr;
  // The change is applied only if nothing else changed the folder since the caller's stamp; the
  // new stamp is taken after the change. Otherwise the entry is forgotten, and the next Find lists
  // the folder again.
  const FolderStamp after = before == entry->stamp ? StampNow(folder) : FolderStamp();
  if (!after.valid) {
    Forget(folder);
    return nullptr;
  }
  entry->stamp = after;
  return entry;
}

void FolderIndex::Added(const std::string& folder, std::string_view name,
                        const FolderStamp& before) {
  if (Entry* entry = ForChange(folder, before)) {
    entry->names.Add(name);
    Trim(entry);
  }
}

void FolderIndex::Removed(const std::string& folder, std::string_view name,
                          const FolderStamp& before) {
  if (Entry* entry = ForChange(folder, before)) entry->names.Remove(name);
}

void FolderIndex::Touched(const std::string& folder, const FolderStamp& before) {
  ForChange(folder, before);
}

void FolderIndex::Renamed(const std::string& folder, std::string_view from, std::string_view to,
                          const FolderStamp& before) {
  if (Entry* entry = ForChange(folder, before)) {
    entry->names.Remove(from);
    entry->names.Add(to);
  }
}

void FolderIndex::Forget(const std::string& folder) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const auto& entry) { return entry->folder == folder; }),
                 entries_.end());
}

void FolderIndex::Clear() { entries_.clear(); }

size_t FolderIndex::memory() const {
  size_t bytes = 0;
  for (const auto& entry : entries_) bytes += entry->names.memory();
  return bytes;
}

void FolderIndex::Trim(const Entry* keep) {
  // At least one entry is always kept; with two or more, some entry besides keep exists, so an
  // eviction candidate is always found.
  while (entries_.size() > 1 &&
         (entries_.size() > kMaxIndexedFolders || memory() > kIndexMemoryBudget)) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->get() != keep && (oldest == entries_.end() || (*it)->lastUse < (*oldest)->lastUse)) {
        oldest = it;
      }
    }
    entries_.erase(oldest);
  }
}

}  // namespace platform
