// The archive's current entry as its central directory record and its local header give it, read
// with 64-bit sizes and offsets, and checked against each other before any of its data is used.
//
// The unzip library walks the central directory, but on a 64-bit host it leaves every ZIP64 value
// at 0xFFFFFFFF (its test for that marker compares with an all-ones 64-bit value, which a 32-bit
// field never holds), and it never compares an entry's two names. So the record is read here once
// more, at the place the library stands on: its ZIP64 extra field gives the sizes and the local
// header's offset, and the local header must agree with it in signature, method, CRC, sizes and
// every byte of the name. An archive whose offsets do not count from its first byte (the format of
// a package; the library would shift them) fails that agreement too.
#ifndef QUARIX_PAYLOAD_ZIP_ENTRY_H_
#define QUARIX_PAYLOAD_ZIP_ENTRY_H_

#include <cstdint>
#include <string>

#include "payload/entry_result.h"
#include "unzip.h"

namespace quarix {

struct ArchiveEntry {
  // The library's record of the entry, with the sizes of a ZIP64 extra field applied.
  unz_file_info64 info{};
  // The stored name, all info.size_filename bytes of it (a NUL byte included).
  std::string name;
  // Where the entry's local header begins, counted from the archive's first byte.
  uint64_t localHeader = 0;
};

// Reads the current entry of `zip` (an archive opened with OpenArchiveWindow). kOk; kNameRefused
// when the name is longer than kMaxEntryName; kReadFailed when the record cannot be read
// (ArchiveShortReadCause says why); kDamaged when the record is not where the library read it or
// its ZIP64 field is too short; another failure of the library as FromUnzip gives it.
EntryResult ReadCurrentEntry(unzFile zip, ArchiveEntry* entry);

// Reads the entry's local header and checks it against the central record: signature, compression
// method, name length and bytes, and, unless a data descriptor follows the data (flag bit 3), the
// CRC and both sizes (a ZIP64 field's, where the header says 0xFFFFFFFF). Sets *dataStart, where
// the entry's data begins in the archive. kOk; kReadFailed when the header cannot be read; kDamaged
// when it disagrees, with *problem (when not null) saying how.
EntryResult CheckLocalHeader(unzFile zip, const ArchiveEntry& entry, uint64_t* dataStart,
                             const char** problem = nullptr);

// A result of the archive library as an EntryResult: a read that failed becomes kReadFailed (never
// taken for a failed write), a damaged archive kDamaged, a CRC mismatch kCrcMismatch, any other
// failure kLibraryError.
EntryResult FromUnzip(int result);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ZIP_ENTRY_H_
