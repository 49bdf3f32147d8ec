// The folder index of the path resolution: for the few host folders it resolves names in most
// recently, the names each folder holds, folded once, so that looking up a name that is not
// stored with the given case costs the same whatever the folder's size.
//
// Keeping in step:
// - The layer's own creates, renames and deletes update the index (the Note... calls of
//   platform/paths.h) instead of listing the folder again.
// - A change made behind the layer's back (another process, a host program) is noticed by the
//   folder's stamp: device, inode, and modification and change times to the nanosecond, taken
//   before each listing and after each change of the layer's own. A lookup whose stat of the folder
//   gives another stamp lists the folder again. With the kernel's fine-grained timestamps (a
//   folder's times move on at every change once they have been read), the only change that goes
//   unnoticed is one that lands between a resolution and the layer's own change right after it,
//   the same window in which such a change would race with the installer anyway. Where the file
//   system keeps coarser times, a change within the same clock tick as the last listing can go
//   unnoticed until the folder changes again.
//
// Memory: at most kMaxIndexedFolders folders, and beyond kIndexMemoryBudget bytes the folders used
// least recently are dropped; the folder in use is kept whatever its size (about 25 bytes a name).
//
// Not thread-safe: the path state's mutex (platform/paths.cc) guards the one index of the process.
#ifndef QUARIX_PLATFORM_FOLDER_INDEX_H_
#define QUARIX_PLATFORM_FOLDER_INDEX_H_

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_names.h"

namespace platform {

inline constexpr size_t kMaxIndexedFolders = 8;
inline constexpr size_t kIndexMemoryBudget = 1 << 20;

// What identifies the state of a folder's names. `valid` is false for "not known to match the
// index".
struct FolderStamp {
  bool valid = false;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified = {};
  struct timespec changed = {};

  static FolderStamp Of(const struct stat& st);
  bool operator==(const FolderStamp& other) const;
};

class FolderIndex {
 public:
  // The name stored in `folder` that equals `name` without regard to case: the exact name first,
  // else the first match in byte order; empty when none, or when the folder cannot be read. Lists
  // the folder when it is not indexed or its stamp has changed. *seen receives the stamp the
  // answer is based on (invalid when the folder could not be read).
  std::string Find(const std::string& folder, std::string_view name, FolderStamp* seen);

  // Find without a call to the system, for a caller that has just taken the folder's stamp `now`:
  // true, with *found (empty when no spelling of the name is stored), when the folder is indexed
  // with that stamp; false when the index cannot answer (the folder is not indexed, or changed).
  bool FindCurrent(const std::string& folder, const FolderStamp& now, std::string_view name,
                   std::string* found);

  // The folder's current stamp when its index is current, else an invalid stamp (also when the
  // folder is not indexed). Taken before a change whose resolution did not check the folder.
  FolderStamp Check(const std::string& folder);

  // After the layer itself changed `folder`: `before` is the stamp seen right before the change.
  // When the index was current then, the change is applied and the folder's new stamp taken;
  // otherwise the folder's index is dropped, to be listed again when next needed.
  void Added(const std::string& folder, std::string_view name, const FolderStamp& before);
  void Removed(const std::string& folder, std::string_view name, const FolderStamp& before);
  // A change that leaves the folder's names as they were (a file replaced by a renamed copy).
  void Touched(const std::string& folder, const FolderStamp& before);
  // A rename within one folder.
  void Renamed(const std::string& folder, std::string_view from, std::string_view to,
               const FolderStamp& before);

  // Drops the index of one folder, or of all.
  void Forget(const std::string& folder);
  void Clear();

  // How many times a folder was listed since the process started (never reset): what tests
  // count to show that adding names does not list their folder again.
  uint64_t listings() const { return listings_; }
  // Folders indexed, and the bytes their names hold.
  size_t folders() const { return entries_.size(); }
  size_t memory() const;

 private:
  struct Entry {
    std::string folder;
    FolderStamp stamp;
    FolderNames names;
    uint64_t lastUse = 0;
  };
  Entry* Lookup(const std::string& folder);
  // The entry when `before` shows it was current, after taking the folder's new stamp; null
  // (and the entry dropped) otherwise.
  Entry* ForChange(const std::string& folder, const FolderStamp& before);
  bool List(const std::string& folder, FolderNames* names);
  // Drops the least recently used entries beyond the bounds, never `keep`.
  void Trim(const Entry* keep);

  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t clock_ = 0;
  uint64_t listings_ = 0;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_FOLDER_INDEX_H_
