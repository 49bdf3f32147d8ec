/*
 * Decides whether the installer's payload may be used. LocateIntegrityRecord finds the integrity
 * record between the header and package 0's archive and checks that its sizes fit the file.
 * CheckPayload then verifies the record's signature, digests the header and archive ranges the
 * record covers, and applies the trust list. PayloadRefusalMessage turns the resulting status into
 * the text shown to the user. The digest leaves out the record's own bytes: one range runs from
 * the header marker to the record, the other from the record's end to the file's end.
 */
#include "core/payload_check.h"

#include <string_view>
#include <vector>

#include "core/header.h"
#include "core/markers.h"
#include "core/payload_digest.h"
#include "platform/file.h"

namespace quarix {
namespace {

RecordLocation Damaged(std::string detail) {
  RecordLocation location;
  location.state = RecordLocation::State::kDamaged;
  location.detail = std::move(detail);
  return location;
}

// The count read at offset: short at the end of the file, 0 after a read error.
size_t ReadAt(const platform::File& file, uint64_t offset, char* buffer, size_t size) {
  size_t got = 0;
  return file.ReadAt(offset, buffer, size, &got) == platform::NO_ERROR ? got : 0;
}

// True only when the file's last bytes are exactly the seal marker; a file shorter than the
// marker, or a short read, counts as no seal.
bool EndsWithSeal(platform::File& file, uint64_t fileSize, const std::string& seal) {
  if (fileSize < seal.size()) return false;
  std::string tail(seal.size(), '\0');
  return ReadAt(file, fileSize - seal.size(), tail.data(), tail.size()) == tail.size() &&
         tail == seal;
}

PayloadCheck Status(PayloadStatus status, RecordLocation location, std::string detail = "") {
  PayloadCheck check;
  check.status = status;
  check.location = std::move(location);
  check.detail = std::move(detail);
  return check;
}

}  // namespace

RecordLocation LocateIntegrityRecord(platform::File& file, int64_t headerPosition) {
  uint64_t fileSize = 0;
  if (file.Size(&fileSize) != platform::NO_ERROR) return Damaged("the file's size cannot be read");
  const std::string seal = SealMarker();
  // The record stands before package 0's segment: a seal marker inside a package's archive is the
  // archive's own data. Without package 0's marker it stands no further than right after the
  // longest header. With the header found, only the bytes up to there are read.
  int64_t start = -1;
  // Whether the header's "~" is followed by package 0's marker or by the end of the file, as in
  // every installer built without a record.
  bool plainLayout = true;
  if (headerPosition >= 0) {
    // The window covers the marker, the longest header and the longest record, which is as far as
    // a record placed after the header could reach.
    std::string window(HeaderMarker().size() + kMaxHeaderBytes + kMaxRecordBytes, '\0');
    window.resize(
        ReadAt(file, static_cast<uint64_t>(headerPosition), window.data(), window.size()));
    const size_t package0 = window.find(ArchiveMarker(0));
    const size_t at = window.find(seal);
    // A seal after package 0's marker is archive data and is ignored; when the window holds no
    // package 0 marker, any seal found counts.
    if (at != std::string::npos && (package0 == std::string::npos || at < package0)) {
      start = headerPosition + static_cast<int64_t>(at);
    }
    const size_t headerEnd = window.find(kHeaderEnd, HeaderMarker().size());
    // The header's end counts only within the longest header; otherwise plainLayout keeps its
    // value of true.
    if (headerEnd != std::string::npos && headerEnd < HeaderMarker().size() + kMaxHeaderBytes) {
      const size_t next = headerEnd + 1;
      // Plain means the header ends the file, or package 0's marker starts at the next byte. For
      // example, a "~" at window offset 99 with package 0 at 100 is plain; any byte between them
      // is not.
      plainLayout = (next == window.size() && headerPosition + static_cast<int64_t>(next) ==
                                                  static_cast<int64_t>(fileSize)) ||
                    next == package0;
    }
  } else {
    // No header marker: the payload is broken anyway; a record would tell that it is damage.
    start = FindMarkerIn(file, seal, 0);
    const int64_t package0 = FindMarkerIn(file, ArchiveMarker(0), 0);
    if (package0 >= 0 && start > package0) start = -1;
  }
  const bool closing = EndsWithSeal(file, fileSize, seal);
  // No record, no closing seal and a plain layout describe an installer built without a record,
  // which is not damage.
  if (start < 0 && !closing && plainLayout) return RecordLocation();
  if (start < 0 && closing) {
    return Damaged("the file ends with a seal marker but has no integrity record");
  }
  // Something stands between the header and package 0, and it is no record: a record whose seal
  // marker was damaged, or the remains of one.
  if (start < 0) return Damaged("the bytes after the header are neither a record nor package 0");

  std::string bytes(kMaxRecordBytes, '\0');
  bytes.resize(ReadAt(file, static_cast<uint64_t>(start), bytes.data(), bytes.size()));
  RecordLocation location;
  const size_t length = ParseIntegrityRecord(bytes, &location.record);
  // A length of 0 means the bytes do not parse as a record.
  if (length == 0) return Damaged("the integrity record cannot be read");
  const IntegrityRecord& r = location.record;
  location.recordStart = static_cast<uint64_t>(start);
  location.recordEnd = location.recordStart + length;
  // headerBytes covers the bytes from the header marker up to the record, so it cannot exceed the
  // record's start. A record at 4000 with headerBytes 4200 would place the payload before position
  // 0.
  if (r.headerBytes > location.recordStart) {
    return Damaged("the integrity record places the payload before the start of the file");
  }
  location.payloadStart = location.recordStart - r.headerBytes;
  if (headerPosition >= 0 && location.payloadStart != static_cast<uint64_t>(headerPosition)) {
    return Damaged("the integrity record does not follow the header");
  }
  // The archive part is payloadBytes - headerBytes and must end exactly at the file's end. A
  // record ending at 5000 with payloadBytes 90000 and headerBytes 4000 expects a file of 91000
  // bytes.
  const uint64_t expected = location.recordEnd + (r.payloadBytes - r.headerBytes);
  if (expected != fileSize) {
    return Damaged("the file is " + std::to_string(fileSize) +
                   " bytes long; its integrity record " + "says " + std::to_string(expected));
  }
  location.state = RecordLocation::State::kFound;
  return location;
}

PayloadCheck CheckPayload(platform::File& file, int64_t headerPosition, const TrustList& trust) {
  RecordLocation location = LocateIntegrityRecord(file, headerPosition);
  if (location.state == RecordLocation::State::kDamaged) {
    const std::string detail = location.detail;
    return Status(PayloadStatus::kDamaged, std::move(location), detail);
  }
  // An unusable trust list refuses every installer, but only after the record's own checks, so
  // damage is still reported as damage.
  const bool listUnusable =
      trust.state == TrustList::State::kMalformed || trust.state == TrustList::State::kUnreadable;
  if (location.state == RecordLocation::State::kNone) {
    if (listUnusable) return Status(PayloadStatus::kTrustListUnusable, std::move(location));
    // Without a record, only an enforced trust list refuses the installer; otherwise the status is
    // kNoRecord, whose refusal text is empty.
    return Status(trust.Enforced() ? PayloadStatus::kUnsigned : PayloadStatus::kNoRecord,
                  std::move(location));
  }
  const IntegrityRecord& r = location.record;
  if (r.isSigned) {
    // The signature is checked before the digest is computed, so a failing signature is reported
    // even when the digest would match.
    switch (platform::crypto::Ed25519Verify(r.key, SignedRecordText(r), r.signature)) {
      case platform::crypto::SignatureCheck::kHolds:
        break;
      case platform::crypto::SignatureCheck::kFails:
        return Status(PayloadStatus::kBadSignature, std::move(location),
                      "the signature does not hold");
      case platform::crypto::SignatureCheck::kNoLibrary:
        return Status(PayloadStatus::kNoLibrary, std::move(location),
                      platform::crypto::LoadError());
    }
  }
  const FileRange ranges[] = {{location.payloadStart, r.headerBytes},
                              {location.recordEnd, r.payloadBytes - r.headerBytes}};
  std::string digest;
  switch (DigestFileRanges(file, r.kind, ranges, &digest)) {
    case DigestResult::kDone:
      break;
    case DigestResult::kReadFailed:
      return Status(PayloadStatus::kDamaged, std::move(location), "the payload cannot be read");
    case DigestResult::kNoLibrary:
      return Status(PayloadStatus::kNoLibrary, std::move(location), platform::crypto::LoadError());
  }
  if (digest != r.digest) {
    return Status(PayloadStatus::kDamaged, std::move(location),
                  "the payload's " + std::string(DigestKindName(r.kind)) + " digest is " + digest +
                      "; its integrity record says " + r.digest);
  }
  if (listUnusable) return Status(PayloadStatus::kTrustListUnusable, std::move(location));
  // An enforced list needs both a signature and a listed key; an intact but unsigned payload is
  // kUnsigned.
  if (trust.Enforced()) {
    if (!r.isSigned) return Status(PayloadStatus::kUnsigned, std::move(location));
    if (!trust.Lists(r.key)) return Status(PayloadStatus::kUntrustedKey, std::move(location));
  }
  return Status(PayloadStatus::kIntact, std::move(location));
}

std::string PayloadRefusalMessage(const PayloadCheck& check, const TrustList& trust,
                                  const std::string& trustListPath) {
  // kNoRecord and kIntact give an empty text; every other status gives the text that explains the
  // refusal.
  switch (check.status) {
    case PayloadStatus::kNoRecord:
    case PayloadStatus::kIntact:
      return "";
    case PayloadStatus::kDamaged:
      return "This installer is damaged and must be downloaded again.";
    case PayloadStatus::kBadSignature:
      return "The signature of this installer does not hold: the installer is damaged and must "
             "be downloaded again.";
    case PayloadStatus::kNoLibrary:
      return "This installer cannot be checked: the system's cryptography library (libcrypto) "
             "cannot be loaded.";
    case PayloadStatus::kUnsigned:
      return "This installer is not signed. This system installs only installers signed by a "
             "key listed in " +
             trustListPath + ".";
    case PayloadStatus::kUntrustedKey:
      return "This installer is signed by key " + KeyFingerprint(check.location.record.key) +
             ", which is not listed in " + trustListPath + ".";
    case PayloadStatus::kTrustListUnusable:
      // A malformed list names the line trust.badLine; otherwise the list could not be read and
      // its error code is shown.
      if (trust.state == TrustList::State::kMalformed) {
        return "Line " + std::to_string(trust.badLine) + " of " + trustListPath +
               " is not a public key. No installer is accepted until the list is corrected.";
      }
      return trustListPath + " cannot be read (error " + std::to_string(trust.error) +
             "). No installer is accepted until it can be read.";
  }
  // Reached only for a status value outside the cases above.
  return "";
}

}  // namespace quarix
