#include "payload/zip_entry.h"

#include <algorithm>
#include <vector>

#include "payload/archive.h"
#include "payload/entry_name.h"

namespace quarix {

namespace {

constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kZip64Field = 0x0001;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
// A data descriptor after the data holds the CRC and sizes; the local header may hold zeros.
constexpr unsigned kDataDescriptorFlag = 8;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const unsigned char* p) {
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// Reads `size` bytes at `at` of the archive; false on a short read.
bool ReadAt(unzFile zip, uint64_t at, void* buffer, size_t size) {
  return ReadArchiveBytes(zip, at, buffer, size) == size;
}

// The values a ZIP64 extra field replaces: each one that its 32-bit field marks with 0xFFFFFFFF,
// in the field's fixed order. Only the marked ones are present in the field.
struct Zip64Values {
  uint64_t* values[3];
  bool marked[3];
};

// Applies the ZIP64 field of `extra` to the marked values. True when every marked value was found;
// true also when no value is marked. Without a ZIP64 field a marked value stands as it is (a
// 32-bit value of 0xFFFFFFFF in an archive that is not ZIP64).
bool ApplyZip64(const std::vector<unsigned char>& extra, const Zip64Values& wanted) {
  const bool anyMarked = std::any_of(std::begin(wanted.marked), std::end(wanted.marked),
                                     [](bool marked) { return marked; });
  if (!anyMarked) return true;
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint16_t id = Le16(&extra[at]);
    const size_t size = Le16(&extra[at + 2]);
    if (at + 4 + size > extra.size()) break;
    if (id == kZip64Field) {
      size_t field = at + 4;
      const size_t end = at + 4 + size;
      for (int i = 0; i < 3; ++i) {
        if (!wanted.marked[i]) continue;
        if (field + 8 > end) return false;
        *wanted.values[i] = Le64(&extra[field]);
        field += 8;
      }
      return true;
    }
    at += 4 + size;
  }
  return true;
}

}  // namespace

EntryResult FromUnzip(int result) {
  switch (result) {
    case UNZ_OK:
      return EntryResult::kOk;
    case UNZ_ERRNO:
      return EntryResult::kReadFailed;
    case UNZ_BADZIPFILE:
      return EntryResult::kDamaged;
    case UNZ_CRCERROR:
      return EntryResult::kCrcMismatch;
    default:
      return EntryResult::kLibraryError;
  }
}

EntryResult ReadCurrentEntry(unzFile zip, ArchiveEntry* entry) {
  char name[kMaxEntryName + 1];
  unz_file_info64& info = entry->info;
  const int result = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
  if (result != UNZ_OK) return FromUnzip(result);
  // A longer stored name was cut to fit the buffer; it must not be taken as another name.
  if (info.size_filename > kMaxEntryName) return EntryResult::kNameRefused;
  entry->name.assign(name, info.size_filename);

  // The record the library read, read here as well: it must be the same record (an archive whose
  // offsets the library would shift is not), and its ZIP64 field and the local header's offset
  // are taken from it.
  const uint64_t at = unzGetOffset64(zip);
  unsigned char record[kCentralRecordSize];
  if (!ReadAt(zip, at, record, sizeof record)) return EntryResult::kReadFailed;
  const size_t nameSize = Le16(record + 28);
  const size_t extraSize = Le16(record + 30);
  if (Le32(record) != kCentralSignature || nameSize != info.size_filename ||
      extraSize != info.size_file_extra) {
    return EntryResult::kDamaged;
  }
  std::string storedName(nameSize, '\0');
  std::vector<unsigned char> extra(extraSize);
  if (!ReadAt(zip, at + kCentralRecordSize, storedName.data(), nameSize) ||
      !ReadAt(zip, at + kCentralRecordSize + nameSize, extra.data(), extraSize)) {
    return EntryResult::kReadFailed;
  }
  if (storedName != entry->name) return EntryResult::kDamaged;

  uint64_t uncompressed = Le32(record + 24);
  uint64_t compressed = Le32(record + 20);
  entry->localHeader = Le32(record + 42);
  const Zip64Values wanted{{&uncompressed, &compressed, &entry->localHeader},
                           {uncompressed == kZip64Marker, compressed == kZip64Marker,
                            entry->localHeader == kZip64Marker}};
  if (!ApplyZip64(extra, wanted)) return EntryResult::kDamaged;
  info.uncompressed_size = uncompressed;
  info.compressed_size = compressed;
  return EntryResult::kOk;
}

EntryResult CheckLocalHeader(unzFile zip, const ArchiveEntry& entry, uint64_t* dataStart,
                             const char** problem) {
  const char* ignored = nullptr;
  const char*& why = problem != nullptr ? *problem : ignored;
  const unz_file_info64& info = entry.info;
  unsigned char header[kLocalHeaderSize];
  if (!ReadAt(zip, entry.localHeader, header, sizeof header)) return EntryResult::kReadFailed;
  const size_t nameSize = Le16(header + 26);
  const size_t extraSize = Le16(header + 28);
  if (Le32(header) != kLocalSignature) {
    why = "no local header where the directory says";
    return EntryResult::kDamaged;
  }
  if (Le16(header + 8) != info.compression_method) {
    why = "its local header gives another compression method";
    return EntryResult::kDamaged;
  }
  if (nameSize != entry.name.size()) {
    why = "its local header gives another name";
    return EntryResult::kDamaged;
  }
  const uint64_t nameAt = entry.localHeader + kLocalHeaderSize;
  std::string name(nameSize, '\0');
  std::vector<unsigned char> extra(extraSize);
  if (!ReadAt(zip, nameAt, name.data(), nameSize) ||
      !ReadAt(zip, nameAt + nameSize, extra.data(), extraSize)) {
    return EntryResult::kReadFailed;
  }
  // The central directory says where the file goes; a local name that differs means one of the two
  // was damaged, and neither can be trusted.
  if (name != entry.name) {
    why = "its local header gives another name";
    return EntryResult::kDamaged;
  }

  if ((Le16(header + 6) & kDataDescriptorFlag) == 0) {
    uint64_t compressed = Le32(header + 18);
    uint64_t uncompressed = Le32(header + 22);
    const bool compressedMarked = compressed == kZip64Marker;
    const bool uncompressedMarked = uncompressed == kZip64Marker;
    uint64_t unused = 0;
    if (!ApplyZip64(extra, {{&uncompressed, &compressed, &unused},
                            {uncompressedMarked, compressedMarked, false}})) {
      why = "its local header's ZIP64 field is too short";
      return EntryResult::kDamaged;
    }
    // A marked size without a ZIP64 field says nothing (the library lets it pass too).
    const bool compressedKnown = !compressedMarked || compressed != kZip64Marker;
    const bool uncompressedKnown = !uncompressedMarked || uncompressed != kZip64Marker;
    if (Le32(header + 14) != info.crc || (compressedKnown && compressed != info.compressed_size) ||
        (uncompressedKnown && uncompressed != info.uncompressed_size)) {
      why = "its local header gives another CRC or size";
      return EntryResult::kDamaged;
    }
  }
  *dataStart = nameAt + nameSize + extraSize;
  return EntryResult::kOk;
}

}  // namespace quarix
