// The names stored in one host folder, looked up without regard to case: the table behind the
// folder index of the path resolution (platform/folder_index.h).
//
// Compact on purpose, since one folder may hold tens of thousands of names: the names sit one
// after another in a single block of characters, and an open-addressing table of 32-bit offsets
// finds them by a hash of their folded spelling (A-Z and a-z folded, nothing else). About
// (length + 1) + 8 bytes a name.
//
// Not thread-safe; the index's owner guards it.
#ifndef QUARIX_PLATFORM_FOLDER_NAMES_H_
#define QUARIX_PLATFORM_FOLDER_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class FolderNames {
 public:
  // Adds a name unless it is stored already with exactly these bytes. Names are not empty and hold
  // no NUL byte (what a folder listing gives).
  void Add(std::string_view name);
  // Removes the name stored with exactly these bytes; false when there is none.
  bool Remove(std::string_view name);
  // The stored name equal to `name` without regard to case: the name itself when stored, else the
  // first such name in byte order; empty when none. Valid until the next change.
  std::string_view Find(std::string_view name) const;

  size_t size() const { return count_; }
  // Bytes the table holds on the heap (capacity, not only what is used).
  size_t memory() const;
  void Clear();

 private:
  static uint32_t Hash(std::string_view name);
  std::string_view NameAt(uint32_t offset) const;
  // The slot holding exactly `name`, or the slot count when none.
  size_t SlotOf(std::string_view name) const;
  void Grow();
  void Compact();

  std::vector<char> names_;      // each name followed by a NUL
  std::vector<uint32_t> slots_;  // offset + 1 into names_; 0 is a free slot; size a power of two
  size_t count_ = 0;
  size_t deadBytes_ = 0;  // bytes of removed names still in names_
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_FOLDER_NAMES_H_
