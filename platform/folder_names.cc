#include "platform/folder_names.h"

#include <cstring>

#include "platform/text.h"

namespace platform {

uint32_t FolderNames::Hash(std::string_view name) {
  // FNV-1a over the folded bytes, so that every spelling of a name lands in the same probe run.
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(ToUpperAscii(c));
    hash *= 16777619u;
  }
  return hash;
}

std::string_view FolderNames::NameAt(uint32_t offset) const {
  const char* start = names_.data() + offset;
  return std::string_view(start, std::strlen(start));
}

size_t FolderNames::SlotOf(std::string_view name) const {
  if (slots_.empty()) return 0;
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(name) & mask; slots_[i] != 0; i = (i + 1) & mask) {
    if (NameAt(slots_[i] - 1) == name) return i;
  }
  return slots_.size();
}

void FolderNames::Add(std::string_view name) {
  if (SlotOf(name) < slots_.size()) return;
  // At most half full, so that probe runs stay short.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint32_t offset = static_cast<uint32_t>(names_.size());
  names_.insert(names_.end(), name.begin(), name.end());
  names_.push_back('\0');
  const size_t mask = slots_.size() - 1;
  size_t i = Hash(name) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = offset + 1;
  ++count_;
}

bool FolderNames::Remove(std::string_view name) {
  size_t hole = SlotOf(name);
  if (hole >= slots_.size()) return false;
  deadBytes_ += name.size() + 1;
  --count_;
  // Backward-shift deletion: every later entry of the run that may move into the hole does, so
  // that lookups never need markers of removed slots.
  const size_t mask = slots_.size() - 1;
  for (size_t j = (hole + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const size_t home = Hash(NameAt(slots_[j] - 1)) & mask;
    // The entry at j may fill the hole when its home slot is not cyclically in (hole, j].
    const bool homeInRange = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeInRange) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
  if (deadBytes_ > 4096 && deadBytes_ * 2 > names_.size()) Compact();
  return true;
}

std::string_view FolderNames::Find(std::string_view name) const {
  if (slots_.empty()) return {};
  const size_t mask = slots_.size() - 1;
  std::string_view best;
  for (size_t i = Hash(name) & mask; slots_[i] != 0; i = (i + 1) & mask) {
    const std::string_view stored = NameAt(slots_[i] - 1);
    if (!EqualsIgnoringCase(stored, name)) continue;
    if (stored == name) return stored;
    if (best.empty() || stored < best) best = stored;
  }
  return best;
}

size_t FolderNames::memory() const {
  return names_.capacity() + slots_.capacity() * sizeof(uint32_t);
}

void FolderNames::Clear() {
  std::vector<char>().swap(names_);
  std::vector<uint32_t>().swap(slots_);
  count_ = 0;
  deadBytes_ = 0;
}

void FolderNames::Grow() {
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t entry : old) {
    if (entry == 0) continue;
    size_t i = Hash(NameAt(entry - 1)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = entry;
  }
}

void FolderNames::Compact() {
  std::vector<char> kept;
  kept.reserve(names_.size() - deadBytes_);
  for (uint32_t& entry : slots_) {
    if (entry == 0) continue;
    const std::string_view name = NameAt(entry - 1);
    entry = static_cast<uint32_t>(kept.size()) + 1;
    kept.insert(kept.end(), name.begin(), name.end());
    kept.push_back('\0');
  }
  names_.swap(kept);
  deadBytes_ = 0;
}

}  // namespace platform
