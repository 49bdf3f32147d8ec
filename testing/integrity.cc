/*
 * Adds and removes integrity records on installer bytes held in memory. WithIntegrityRecord
 * digests everything from the header marker to the end, followed by the seal marker. It fills a
 * record: CRC-64 when no seed is given, or SHA-256 pieces signed with Ed25519 when one is. It then
 * splices the record's text in right after the header terminator and appends the seal.
 * WithoutIntegrityRecord parses a record at that same place and cuts it and the trailing seal out.
 * TestSeed and TestPublicKey give fixed keys derived from a number.
 */
#include "testing/integrity.h"

#include "core/layout.h"
#include "core/payload_digest.h"
#include "testing/host_files.h"
#include "testing/temp_dir.h"

namespace quarix::testing {
namespace {

// The end of the header text: the first "~" after the header marker.
size_t HeaderEnd(const std::string& installer) {
  const size_t marker = installer.find(HeaderMarker());
  if (marker == std::string::npos) Fail("no header marker in the installer bytes");
  const size_t end = installer.find(kHeaderEnd, marker);
  if (end == std::string::npos) Fail("no header terminator in the installer bytes");
  // The position just after the terminator, which is where a record is inserted or looked for.
  return end + 1;
}

}  // namespace

std::string WithIntegrityRecord(const std::string& installer,
                                const platform::crypto::Ed25519Seed* seed) {
  const size_t start = installer.find(HeaderMarker());
  const size_t headerEnd = HeaderEnd(installer);
  // The covered bytes leave out the stub before the marker but include the seal marker, so
  // payloadBytes counts the seal too.
  const std::string covered = installer.substr(start) + SealMarker();
  IntegrityRecord record;
  record.kind = seed != nullptr ? DigestKind::kSha256Pieces : DigestKind::kCrc64;
  // The header length counts from the marker through the terminator.
  record.headerBytes = headerEnd - start;
  record.payloadBytes = covered.size();
  if (DigestBytes(record.kind, covered, &record.digest) != DigestResult::kDone) {
    Fail("cannot digest the installer bytes");
  }
  if (seed != nullptr) {
    record.isSigned = true;
    if (!platform::crypto::Ed25519PublicKeyOf(*seed, &record.key) ||
        !platform::crypto::Ed25519Sign(*seed, SignedRecordText(record), &record.signature)) {
      Fail("cannot sign the integrity record");
    }
  }
  // The layout is the bytes through the terminator, the record text, the rest of the bytes, then
  // the seal.
  return installer.substr(0, headerEnd) + FormatIntegrityRecord(record) +
         installer.substr(headerEnd) + SealMarker();
}

std::string WithoutIntegrityRecord(const std::string& installer) {
  const size_t headerEnd = HeaderEnd(installer);
  IntegrityRecord record;
  const size_t length =
      ParseIntegrityRecord(std::string_view(installer).substr(headerEnd), &record);
  const std::string seal = SealMarker();
  // Three checks: a record parsed (nonzero length), there are enough bytes for the record plus the
  // seal, and the bytes end with the seal.
  if (length == 0 || installer.size() < headerEnd + length + seal.size() ||
      installer.compare(installer.size() - seal.size(), seal.size(), seal) != 0) {
    Fail("the installer bytes carry no integrity record");
  }
  // The second piece leaves out both the record and the seal; for 1000 bytes, headerEnd 100, a
  // 60-byte record and an 8-byte seal, it takes 832 bytes starting at 160.
  return installer.substr(0, headerEnd) +
         installer.substr(headerEnd + length, installer.size() - headerEnd - length - seal.size());
}

platform::crypto::Ed25519Seed TestSeed(int n) {
  platform::crypto::Ed25519Seed seed;
  // The value wraps modulo 256; with n = 1, byte 2 is 37 + 22 = 59.
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(n * 37 + i * 11);
  return seed;
}

platform::crypto::Ed25519PublicKey TestPublicKey(int n) {
  platform::crypto::Ed25519PublicKey key;
  if (!platform::crypto::Ed25519PublicKeyOf(TestSeed(n), &key)) Fail("libcrypto cannot be used");
  return key;
}

}  // namespace quarix::testing
