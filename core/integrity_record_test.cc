// The integrity record's text: one way to write each record, and every other text refused.
#include <gtest/gtest.h>

#include <string>

#include "core/layout.h"

namespace quarix {
namespace {

// Digests and hexadecimal texts of the lengths a record demands: 16 digits for crc64 and 64 for
// sha256pieces. The 32-byte key and the 64-byte signature are all zero except for their last byte,
// 0x1f and 0xe2, hence 62 and 126 zeros.
const std::string kDigest16 = "8c2f0a5e3b7d9164";
const std::string kDigest64(64, 'a');
const std::string kKey64 = std::string(62, '0') + "1f";
const std::string kSig128 = std::string(126, '0') + "e2";

// A round trip through both record forms; parsing `text + "QUARIX-ZIP0"` shows that the parse
// stops at ';' and returns only the record's own length, ignoring what follows it.
TEST(IntegrityRecord, WritesAndReadsBack) {
  IntegrityRecord plain;
  plain.headerBytes = 1007;
  plain.payloadBytes = 4499;
  plain.digest = kDigest16;
  const std::string text = FormatIntegrityRecord(plain);
  EXPECT_EQ(text, "QUARIX-SEALcrc64-1007-4499-8c2f0a5e3b7d9164;");
  IntegrityRecord read;
  EXPECT_EQ(ParseIntegrityRecord(text + "QUARIX-ZIP0", &read), text.size());
  EXPECT_EQ(read.headerBytes, 1007u);
  EXPECT_EQ(read.payloadBytes, 4499u);
  EXPECT_EQ(read.digest, kDigest16);
  EXPECT_FALSE(read.isSigned);

  // Setting key[31] and signature[63] makes only the last two hexadecimal digits nonzero, matching
  // kKey64 and kSig128.
  IntegrityRecord sealed = plain;
  sealed.kind = DigestKind::kSha256Pieces;
  sealed.digest = kDigest64;
  sealed.isSigned = true;
  sealed.key[31] = 0x1f;
  sealed.signature[63] = 0xe2;
  const std::string signedText = FormatIntegrityRecord(sealed);
  EXPECT_EQ(signedText, "QUARIX-SEALsha256pieces-1007-4499-" + kDigest64 + "-ed25519-" + kKey64 +
                            "-" + kSig128 + ";");
  // The signature covers everything before it, the key included.
  EXPECT_EQ(SignedRecordText(sealed),
            "QUARIX-SEALsha256pieces-1007-4499-" + kDigest64 + "-ed25519-" + kKey64);
  // ASSERT rather than EXPECT, since the fields read below mean nothing if the parse failed.
  ASSERT_EQ(ParseIntegrityRecord(signedText, &read), signedText.size());
  EXPECT_TRUE(read.isSigned);
  EXPECT_EQ(read.key, sealed.key);
  EXPECT_EQ(read.signature, sealed.signature);
  // This form comes to 301 bytes: 11 for the marker, 12 for the kind, 5 and 5 for the numbers,
  // then 65, 8, 65 and 129 for the separated digest, signature kind, key and signature, and 1 for
  // ';'.
  EXPECT_LE(signedText.size(), kMaxRecordBytes);
}

// Given texts that differ from a record written by FormatIntegrityRecord, we should refuse each:
// an installer must read its record in exactly one way.
TEST(IntegrityRecord, RefusesEveryOtherForm) {
  // Every signature case builds on `sha`, a valid sha256pieces prefix, so that the signature
  // fields are the only thing wrong.
  const std::string seal = "QUARIX-SEAL";
  const std::string sha = seal + "sha256pieces-1007-4499-" + kDigest64;
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no seal marker", "QUARIX-SEAXcrc64-1007-4499-" + kDigest16 + ";"},
      {"unknown kind", seal + "crc32-1007-4499-" + kDigest16 + ";"},
      {"kind in capitals", seal + "CRC64-1007-4499-" + kDigest16 + ";"},
      {"leading zero", seal + "crc64-01007-4499-" + kDigest16 + ";"},
      {"sign before a number", seal + "crc64-+1007-4499-" + kDigest16 + ";"},
      {"blank in a number", seal + "crc64- 1007-4499-" + kDigest16 + ";"},
      {"number beyond 64 bits", seal + "crc64-1007-99999999999999999999-" + kDigest16 + ";"},
      {"header shorter than its marker", seal + "crc64-13-4499-" + kDigest16 + ";"},
      {"payload shorter than the header", seal + "crc64-1007-1006-" + kDigest16 + ";"},
      {"digest in capitals", seal + "crc64-1007-4499-8C2F0A5E3B7D9164~"},
      {"digest not hexadecimal", seal + "crc64-1007-4499-8c2f0a5e3b7d916g~"},
      {"digest too short", seal + "crc64-1007-4499-8c2f0a5e3b7d916~"},
      {"digest of the other kind's length", seal + "crc64-1007-4499-" + kDigest64 + ";"},
      {"no end", seal + "crc64-1007-4499-" + kDigest16},
      {"ended like a header", seal + "crc64-1007-4499-" + kDigest16 + "~"},
      {"a field too many", seal + "crc64-1007-4499-" + kDigest16 + "-x~"},
      {"a field too few", seal + "crc64-1007-" + kDigest16 + ";"},
      {"signature over a CRC",
       seal + "crc64-1007-4499-" + kDigest16 + "-ed25519-" + kKey64 + "-" + kSig128 + ";"},
      {"unknown signature kind", sha + "-rsa-" + kKey64 + "-" + kSig128 + ";"},
      {"key in capitals", sha + "-ed25519-" + std::string(62, '0') + "1F-" + kSig128 + ";"},
      {"key too short", sha + "-ed25519-" + kKey64.substr(2) + "-" + kSig128 + ";"},
      {"signature too short", sha + "-ed25519-" + kKey64 + "-" + kSig128.substr(2) + ";"},
      {"terminator beyond the longest record",
       seal + "crc64-1007-4499-" + kDigest16 + std::string(kMaxRecordBytes, ' ') + ";"},
  };
  // headerBytes is preset to 77 so that each refused case also shows *record was left untouched,
  // not merely that 0 was returned.
  for (const auto& c : cases) {
    IntegrityRecord read;
    read.headerBytes = 77;
    EXPECT_EQ(ParseIntegrityRecord(c.text, &read), 0u) << c.what;
    EXPECT_EQ(read.headerBytes, 77u) << c.what << ": a refused record changed the result";
  }
}

// Key and signature bytes of 0x51 format as "51", so the whole record text, apart from its marker,
// is digits, lower-case letters and separators.
TEST(IntegrityRecord, SealMarkerIsNoOtherMarker) {
  EXPECT_EQ(SealMarker(), "QUARIX-SEAL");
  // Readers that search for the header or an archive never stop in a record.
  IntegrityRecord r;
  r.kind = DigestKind::kSha256Pieces;
  r.headerBytes = 20;
  r.payloadBytes = 30;
  r.digest = kDigest64;
  r.isSigned = true;
  r.key.fill(0x51);        // "Q"
  r.signature.fill(0x51);  // the hexadecimal text holds no capitals at all
  const std::string text = FormatIntegrityRecord(r);
  EXPECT_EQ(text.find(HeaderMarker()), std::string::npos);
  // Only the first ten characters of package 0's archive marker are looked for, without the index
  // digit that ArchiveMarker appends.
  EXPECT_EQ(text.find(ArchiveMarker(0).substr(0, 10)), std::string::npos);
}

}  // namespace
}  // namespace quarix
