/*
 * Writes and reads the text pieces of the appended payload: the header, the per-package segment
 * heads and the integrity record. Marker texts are decoded anew on each call. ParseIntegrityRecord
 * first splits and checks the fields, then formats the record it built and compares the result
 * with the input, so it accepts only the exact text FormatIntegrityRecord writes. SignedRecordText
 * is the common prefix of the signed form.
 */
#include "core/layout.h"

#include <vector>

#include "core/markers.h"
#include "platform/text.h"

namespace quarix {

std::string HeaderMarker() { return DecodeMarker(kStoredHeaderMarker); }

std::string ArchiveMarker(int index) {
  return DecodeMarker(kStoredArchiveMarker) + std::to_string(index);
}

std::string FormatInstallerHeader(const InstallerHeader& h) {
  std::vector<std::string> fields = {h.productName,
                                     h.version,
                                     h.caption,
                                     h.installRoot,
                                     h.folderList,
                                     h.programList,
                                     h.shadowList,
                                     h.objectList,
                                     h.setVariableList,
                                     h.pathAdditionList,
                                     h.configLineList,
                                     std::to_string(h.pictureWidth),
                                     std::to_string(h.pictureHeight),
                                     std::to_string(h.packageCount)};
  // Stops at whichever is smaller, packageCount or the number of names: a count of 3 with 2 names
  // writes 2 names, while field 13 still says 3.
  for (int32_t k = 0; k < h.packageCount && k < static_cast<int32_t>(h.packageNames.size()); ++k) {
    fields.push_back(h.packageNames[static_cast<size_t>(k)]);
  }
  std::string text;
  // A separator goes before every field but the first, so the 14 fixed fields get 13 separators
  // before the closing '~'.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += kFieldSeparator;
    text += fields[i];
  }
  text += kHeaderEnd;
  return text;
}

std::string FormatSegmentHead(int index, uint32_t entryCount, uint64_t archiveLength) {
  return ArchiveMarker(index) + std::to_string(entryCount) + kFieldSeparator +
         std::to_string(archiveLength) + kHeaderEnd;
}

SegmentHead ParseSegmentHead(std::string_view bytes) {
  SegmentHead head;
  size_t fieldStart = 0;
  int field = 0;
  // Example: "12-40960~PK..." gives entryCount 12, archiveLength 40960 and length 9. When no '~'
  // falls within kSegmentHeadBytes, length stays 0.
  for (size_t i = 0; i < bytes.size() && i < kSegmentHeadBytes; ++i) {
    if (bytes[i] != kFieldSeparator && bytes[i] != kHeaderEnd) continue;
    const int64_t value = platform::ParseDecimal(bytes.substr(fieldStart, i - fieldStart));
    // A count outside 32 bits is no archive this installer can hold; it is kept as its low bits,
    // as a 32-bit reader of the text would. A length is a 64-bit file size: archives may pass
    // 4 GiB.
    if (field == 0) head.entryCount = static_cast<uint32_t>(value);
    if (field == 1) head.archiveLength = value < 0 ? 0 : static_cast<uint64_t>(value);
    ++field;
    fieldStart = i + 1;
    if (bytes[i] == kHeaderEnd) {
      head.length = i + 1;
      break;
    }
  }
  return head;
}

std::string SealMarker() { return DecodeMarker(kStoredSealMarker); }

namespace {

constexpr char kSignatureKind[] = "ed25519";

size_t DigestDigits(DigestKind kind) { return kind == DigestKind::kCrc64 ? 16 : 64; }

// A decimal as FormatIntegrityRecord writes it: digits only, no leading zero, at most 19 digits (so
// that it fits 64 bits).
bool ParseRecordNumber(std::string_view text, uint64_t* value) {
  // Nineteen nines are still below 2^64, so the loop cannot overflow. A lone "0" passes, while
  // "01007" is refused.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

const char* DigestKindName(DigestKind kind) {
  return kind == DigestKind::kCrc64 ? "crc64" : "sha256pieces";
}

std::string SignedRecordText(const IntegrityRecord& r) {
  return SealMarker() + DigestKindName(r.kind) + kFieldSeparator + std::to_string(r.headerBytes) +
         kFieldSeparator + std::to_string(r.payloadBytes) + kFieldSeparator + r.digest +
         kFieldSeparator + kSignatureKind + kFieldSeparator +
         platform::HexText(r.key.data(), r.key.size());
}

// The signed form is built from SignedRecordText, so the signed text is always an exact prefix of
// the record.
std::string FormatIntegrityRecord(const IntegrityRecord& r) {
  if (r.isSigned) {
    return SignedRecordText(r) + kFieldSeparator +
           platform::HexText(r.signature.data(), r.signature.size()) + kRecordEnd;
  }
  return SealMarker() + DigestKindName(r.kind) + kFieldSeparator + std::to_string(r.headerBytes) +
         kFieldSeparator + std::to_string(r.payloadBytes) + kFieldSeparator + r.digest + kRecordEnd;
}

size_t ParseIntegrityRecord(std::string_view bytes, IntegrityRecord* record) {
  const std::string marker = SealMarker();
  if (bytes.substr(0, marker.size()) != marker) return 0;
  // The ';' is looked for only in the first kMaxRecordBytes bytes; the fields are split only after
  // the end has been found.
  const size_t end = bytes.substr(0, kMaxRecordBytes).find(kRecordEnd);
  if (end == std::string_view::npos) return 0;
  std::vector<std::string_view> fields;
  for (size_t start = marker.size();;) {
    // A '-' past the ';', such as the one in a following "QUARIX-ZIP0", closes the last field at
    // the ';' instead.
    const size_t stop = bytes.find(kFieldSeparator, start);
    if (stop == std::string_view::npos || stop > end) {
      fields.push_back(bytes.substr(start, end - start));
      break;
    }
    fields.push_back(bytes.substr(start, stop - start));
    start = stop + 1;
  }
  // Four fields form an unsigned record and seven a signed one; any other count is refused before
  // any field is read.
  if (fields.size() != 4 && fields.size() != 7) return 0;
  IntegrityRecord r;
  if (fields[0] == DigestKindName(DigestKind::kCrc64)) {
    r.kind = DigestKind::kCrc64;
  } else if (fields[0] == DigestKindName(DigestKind::kSha256Pieces)) {
    r.kind = DigestKind::kSha256Pieces;
  } else {
    return 0;
  }
  if (!ParseRecordNumber(fields[1], &r.headerBytes) ||
      !ParseRecordNumber(fields[2], &r.payloadBytes)) {
    return 0;
  }
  // The header marker and at least the header's "~"; the header within the payload.
  if (r.headerBytes < HeaderMarker().size() + 1 || r.payloadBytes < r.headerBytes) return 0;
  if (fields[3].size() != DigestDigits(r.kind)) return 0;
  for (char c : fields[3]) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  }
  r.digest = fields[3];
  if (fields.size() == 7) {
    // A signature over a checksum that anyone can make match would prove nothing.
    if (r.kind != DigestKind::kSha256Pieces || fields[4] != kSignatureKind ||
        !platform::ParseHex(fields[5], r.key.data(), r.key.size()) ||
        !platform::ParseHex(fields[6], r.signature.data(), r.signature.size())) {
      return 0;
    }
    r.isSigned = true;
  }
  // Only the one way of writing it: digits in lower case, no leading zeros, nothing else.
  const std::string again = FormatIntegrityRecord(r);
  // Catches any remaining form that reads to the same values but is written differently, such as
  // upper-case key digits, should ParseHex accept them.
  if (again != bytes.substr(0, end + 1)) return 0;
  *record = std::move(r);
  // The returned length includes the ';'.
  return end + 1;
}

}  // namespace quarix
