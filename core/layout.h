// Layout of the payload appended to the installer stub, shared by the stub and the packer:
//
//   stub image | header marker | header text "f0-f1-...-f13-name0-...~"
//   | integrity record (optional, below)
//   | per package i: archive marker, i, entry count, "-", archive length, "~",
//   ZIP archive
//   | seal marker (only with an integrity record: the last bytes of the file)
//
// The integrity record, written by every packer since it was introduced:
//
//   seal marker, digest kind, "-", H, "-", L, "-", digest
//   [, "-", "ed25519", "-", public key, "-", signature] ";"
//
//   QUARIX-SEALcrc64-4512-104731-8c2f0a5e3b7d9164;
//
// H is the number of bytes from the header marker through the header's "~" (the record starts
// right after them); L is the number of payload bytes the digest covers: those H bytes and every
// byte after the record up to the end of the file (the package segments and the closing seal
// marker). The file therefore ends exactly L - H bytes after the record. The digest kinds
// (core/payload_digest.h): "crc64" (16 hexadecimal digits) for a record without signature,
// "sha256pieces" (64 digits) for a signed one. A signed record carries the signer's Ed25519 public
// key (64 digits) and the signature (128 digits) of the record's text from the seal marker up to
// and including the public key. Hexadecimal digits are lower case, decimals have no leading zeros:
// a record reads in exactly one way. It ends in ";", not "~": the header's "~" stays the only one
// before package 0, so that a header end and a record partly cut out never leave a "~" followed by
// package 0's marker, the form of a payload built without a record (core/payload_check.h). The
// record holds no "QUARIX-HEADER" or "QUARIX-ZIP": readers that search for those pass it over, as
// they pass over the closing seal marker after the last archive's window. The closing marker lets
// a reader tell a payload whose record was cut out or changed beyond recognition from one built
// without a record; the record at the front lets it tell a cut payload from a whole one.
//
// The plain marker texts are never spelled out in sources that end up in the stub; they are decoded
// from their stored forms (core/markers.h) when needed.
#ifndef QUARIX_CORE_LAYOUT_H_
#define QUARIX_CORE_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/install_state.h"
#include "platform/crypto.h"

namespace quarix {

// Header fields are separated by this byte; the header ends at kHeaderEnd.
inline constexpr char kFieldSeparator = '-';
inline constexpr char kHeaderEnd = '~';
// Index of the first package name among the header fields.
inline constexpr int kFirstPackageNameField = 14;
// Package segments after the marker are read from this many bytes (entry count and length).
inline constexpr size_t kSegmentHeadBytes = 100;

// The decoded header marker text.
std::string HeaderMarker();
// The decoded archive marker followed by the package index in decimal.
std::string ArchiveMarker(int index);

// The header text for header (fields 0..13 and packageCount names, each joined with "-", closed
// with "~"). The fields must not contain "-" or "~" (the packer refuses them first).
std::string FormatInstallerHeader(const InstallerHeader& header);

// The bytes that precede package `index`'s ZIP archive: marker, index, entry count, "-", length,
// "~".
std::string FormatSegmentHead(int index, uint32_t entryCount, uint64_t archiveLength);

// What follows a package's marker text: entry count "-" archive length "~".
struct SegmentHead {
  uint32_t entryCount = 0;
  uint64_t archiveLength = 0;  // archives may pass 4 GiB
  // Bytes from the end of the marker text through the "~"; 0 when no "~" was among the bytes read,
  // so that the archive is taken to start right after the marker.
  size_t length = 0;
};

// Reads a segment head from the (at most kSegmentHeadBytes) bytes after a marker text. Fields end
// at "-" or "~"; the first is the entry count, the second the archive length, later ones are
// ignored; decimals as the header writes them (core/header.h). A field that no separator ends is
// not read. A negative length reads as 0.
SegmentHead ParseSegmentHead(std::string_view bytes);

// The decoded seal marker text: the integrity record's first bytes, and the file's last ones.
std::string SealMarker();

// An integrity record is at most this long, seal marker and end included.
inline constexpr size_t kMaxRecordBytes = 512;
// The last byte of a record.
inline constexpr char kRecordEnd = ';';

enum class DigestKind { kCrc64, kSha256Pieces };
// "crc64", "sha256pieces".
const char* DigestKindName(DigestKind kind);

struct IntegrityRecord {
  DigestKind kind = DigestKind::kCrc64;
  uint64_t headerBytes = 0;   // H
  uint64_t payloadBytes = 0;  // L
  std::string digest;         // lower-case hexadecimal
  bool isSigned = false;
  platform::crypto::Ed25519PublicKey key{};
  platform::crypto::Ed25519Signature signature{};
};

// The record's text, seal marker through kRecordEnd. The record's fields must be valid (as
// ParseIntegrityRecord accepts them).
std::string FormatIntegrityRecord(const IntegrityRecord& record);
// The text a signature covers: FormatIntegrityRecord's from its start up to and including the
// public key (the key is set, isSigned is not looked at).
std::string SignedRecordText(const IntegrityRecord& record);

// Reads the record that `bytes` begin with (the seal marker first). Returns its length through its
// end, or 0 when the bytes do not begin with a record that reads back byte for byte: a known digest
// kind with a digest of its length, H of at least the header marker and a "~", L of at least H, a
// signature only with "sha256pieces", at most kMaxRecordBytes in all. *record is set only on
// success.
size_t ParseIntegrityRecord(std::string_view bytes, IntegrityRecord* record);

}  // namespace quarix

#endif  // QUARIX_CORE_LAYOUT_H_
