// The payload check against the integrity record and the trust list, on installer files made by the
// test kit: every kind of place a byte can change, cuts and additions, records that are missing or
// unreadable, and the order of the answers.
#include "core/payload_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/header.h"
#include "platform/file.h"
#include "testing/host_files.h"
#include "testing/integrity.h"
#include "testing/temp_dir.h"
#include "testing/zip.h"

namespace quarix {
namespace {

using testing::MakeInstallerBytes;
using testing::MakeZip;

// Package 1's stored noise makes the payload larger than the test kit's 3,000-byte stub, so that a
// third of the file lies inside the payload.
std::string Installer() {
  std::string data;
  for (int i = 0; i < 400; ++i) data += "line " + std::to_string(i * 7919 % 1000) + "\r\n";
  std::string noise(8000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  return MakeInstallerBytes({{.zip = MakeZip({{"driver.tab", "; none\r\n"}}), .entryCount = 1},
                             {.zip = MakeZip({{"USERDIR/readme.txt", "read me\r\n"},
                                              {"data.txt", data, true},
                                              {"noise.bin", noise}}),
                              .entryCount = 3}});
}

class PayloadCheckTest : public ::testing::Test {
 protected:
  // Checks installer bytes as the installer checks its own file.
  PayloadCheck Check(const std::string& bytes, const TrustList& trust = {}) {
    const std::string path = tmp_.path + "/setup" + std::to_string(count_++) + ".exe";
    testing::WriteHostFile(path, bytes);
    platform::File file;
    EXPECT_EQ(platform::OpenHostFile(path, "rb", &file), platform::NO_ERROR);
    InstallerHeader header;
    int64_t position = -1;
    (void)ReadInstallerHeader(file, &header, &position);
    return CheckPayload(file, position, trust);
  }

  testing::TempDir tmp_;
  int count_ = 0;
};

TEST_F(PayloadCheckTest, IntactAndOldInstallersAreAccepted) {
  const std::string old = Installer();
  EXPECT_EQ(Check(old).status, PayloadStatus::kNoRecord);
  const std::string sealed = testing::WithIntegrityRecord(old);
  PayloadCheck check = Check(sealed);
  EXPECT_EQ(check.status, PayloadStatus::kIntact) << check.detail;
  EXPECT_EQ(check.location.record.kind, DigestKind::kCrc64);
  const platform::crypto::Ed25519Seed seed = testing::TestSeed(1);
  check = Check(testing::WithIntegrityRecord(old, &seed));
  EXPECT_EQ(check.status, PayloadStatus::kIntact) << check.detail;
  EXPECT_TRUE(check.location.record.isSigned);
  EXPECT_EQ(testing::WithoutIntegrityRecord(sealed), old);
}

// Given one byte changed at each kind of place in a sealed installer, signed or not, the check
// should call it damage (a bad signature for a change the signature sees first).
TEST_F(PayloadCheckTest, EveryChangedByteIsDamage) {
  const platform::crypto::Ed25519Seed seed = testing::TestSeed(1);
  for (const bool sign : {false, true}) {
    SCOPED_TRACE(sign ? "signed" : "not signed");
    const std::string good = testing::WithIntegrityRecord(Installer(), sign ? &seed : nullptr);
    const size_t header = good.find("QUARIX-HEADER");
    const size_t record = good.find("QUARIX-SEAL");
    const size_t recordEnd = good.find(';', record);
    const size_t zip0 = good.find("QUARIX-ZIP0");
    const size_t zip1 = good.find("QUARIX-ZIP1");
    const size_t local = good.find("PK\x03\x04", zip1);
    const size_t central = good.find("PK\x01\x02", zip1);
    const size_t end = good.find("PK\x05\x06", zip1);
    const size_t data = good.find("read me", zip1);
    struct Case {
      const char* what;
      size_t at;
    } cases[] = {
        {"header marker", header + 3},
        {"header text", header + 20},
        {"header terminator", record - 1},
        {"record's seal marker", record + 2},
        {"record's digest kind", record + 12},
        {"record's header length", good.find('-', record) + 1},
        {"record's digest", recordEnd - (sign ? 220 : 3)},
        {"record's terminator", recordEnd},
        {"package 0's marker", zip0 + 5},
        {"package 1's entry count", zip1 + 11},
        {"package 1's archive length", good.find('-', zip1) + 2},
        {"local header's CRC", local + 14},
        {"local header's name", local + 31},
        {"stored data", data + 2},
        {"deflated data", good.find("data.txt", local + 30) + 30},
        {"central directory", central + 20},
        {"end record", end + 10},
        {"last archive byte", good.size() - 12},
        {"closing seal marker", good.size() - 1},
    };
    for (const auto& c : cases) {
      std::string bytes = good;
      bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x04);
      const PayloadCheck check = Check(bytes);
      const bool signatureSees = sign && c.at >= record && c.at < recordEnd - 129;
      EXPECT_EQ(check.status, signatureSees && check.status == PayloadStatus::kBadSignature
                                  ? PayloadStatus::kBadSignature
                                  : PayloadStatus::kDamaged)
          << c.what << ": " << check.detail;
    }
  }
}

// Given bytes missing at the end, in the middle or at the front of the payload, or bytes added,
// the check should call it damage; only a payload without record nor closing seal marker is an
// installer built before records.
TEST_F(PayloadCheckTest, MissingAndAddedBytesAreDamage) {
  const std::string good = testing::WithIntegrityRecord(Installer());
  const size_t record = good.find("QUARIX-SEAL");
  const size_t recordEnd = good.find(';', record) + 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut by 1", good.substr(0, good.size() - 1)},
      {"cut by 100", good.substr(0, good.size() - 100)},
      {"cut by a third", good.substr(0, good.size() - good.size() / 3)},
      {"cut right after the record", good.substr(0, recordEnd)},
      {"one byte added at the end", good + "x"},
      {"a second seal marker added", good + "QUARIX-SEAL"},
      {"one byte taken out of package 1",
       good.substr(0, good.size() - 200) + good.substr(good.size() - 199)},
      {"one byte put into the header", good.substr(0, record - 5) + "x" + good.substr(record - 5)},
      {"the record taken out", good.substr(0, record) + good.substr(recordEnd)},
      {"the record and the header's end taken out",
       good.substr(0, record - 30) + good.substr(recordEnd)},
      {"the closing seal marker taken out", good.substr(0, good.size() - 11)},
      {"both seal markers changed",
       [&] {
         std::string bytes = good;
         bytes[record + 3] = 'x';
         bytes[bytes.size() - 3] = 'x';
         return bytes;
       }()},
      {"the header's end and most of the record taken out, the file cut",
       good.substr(0, record - 13) + good.substr(recordEnd - 3, good.size() - 100 - recordEnd + 3)},
      {"the record's first half taken out, the file cut",
       good.substr(0, record) + good.substr(record + 20, good.size() - 100 - record - 20)},
  };
  for (const auto& c : cases) {
    const PayloadCheck check = Check(c.bytes);
    EXPECT_EQ(check.status, PayloadStatus::kDamaged) << c.what;
  }
}

// Given installers built before records, the check should pass them as such when package 0's
// marker (or the end of the file) follows the header's "~", also when a package holds the seal
// marker's text (only the bytes before package 0 are looked at); anything else between the header
// and package 0 is what is left of a record, and damage.
TEST_F(PayloadCheckTest, InstallersWithoutRecord) {
  const std::string text = std::string("QUARIX-") + "SEALcrc64-20-30-0000000000000000~";
  const std::string old =
      MakeInstallerBytes({{.zip = MakeZip({{"driver.tab", "x"}}), .entryCount = 1},
                          {.zip = MakeZip({{"USERDIR/notes.txt", text}}), .entryCount = 1}});
  const size_t headerEnd = old.find('~', old.find("QUARIX-HEADER")) + 1;
  const size_t package0 = old.find("QUARIX-ZIP0");
  ASSERT_EQ(headerEnd, package0);
  std::string damagedMarker = old;
  damagedMarker[package0 + 8] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    PayloadStatus status;
  } cases[] = {
      {"seal marker text in a package", old, PayloadStatus::kNoRecord},
      {"no package after the header", old.substr(0, headerEnd), PayloadStatus::kNoRecord},
      {"bytes between the header and package 0",
       old.substr(0, headerEnd) + "QUARIX-SEAx" + old.substr(headerEnd), PayloadStatus::kDamaged},
      {"package 0's marker damaged", damagedMarker, PayloadStatus::kDamaged},
      {"a closing seal marker", old + "QUARIX-SEAL", PayloadStatus::kDamaged},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Check(c.bytes).status, c.status) << c.what;
  }
}

// Given a trust list, the answers should come in their order: damage first, then an unusable list,
// then the signature, then the listed keys; a list without keys enforces nothing.
TEST_F(PayloadCheckTest, TrustListDecisions) {
  const platform::crypto::Ed25519Seed listed = testing::TestSeed(1);
  const platform::crypto::Ed25519Seed other = testing::TestSeed(2);
  const std::string old = Installer();
  const std::string plain = testing::WithIntegrityRecord(old);
  const std::string signedListed = testing::WithIntegrityRecord(old, &listed);
  const std::string signedOther = testing::WithIntegrityRecord(old, &other);
  std::string damaged = signedListed;
  damaged[damaged.size() - 40] ^= 1;

  TrustList keys;
  keys.state = TrustList::State::kRead;
  keys.keys.push_back({.key = testing::TestPublicKey(1)});
  TrustList empty;
  empty.state = TrustList::State::kRead;
  const TrustList malformed = ParseTrustList("ed25519 nonsense\r\n");
  const TrustList none;

  struct Case {
    const char* what;
    const std::string& bytes;
    const TrustList& trust;
    PayloadStatus status;
  } cases[] = {
      {"listed key", signedListed, keys, PayloadStatus::kIntact},
      {"other key", signedOther, keys, PayloadStatus::kUntrustedKey},
      {"unsigned", plain, keys, PayloadStatus::kUnsigned},
      {"no record", old, keys, PayloadStatus::kUnsigned},
      {"damaged, listed key", damaged, keys, PayloadStatus::kDamaged},
      {"other key, no list", signedOther, none, PayloadStatus::kIntact},
      {"unsigned, empty list", plain, empty, PayloadStatus::kIntact},
      {"no record, empty list", old, empty, PayloadStatus::kNoRecord},
      {"listed key, malformed list", signedListed, malformed, PayloadStatus::kTrustListUnusable},
      {"no record, malformed list", old, malformed, PayloadStatus::kTrustListUnusable},
      {"damaged, malformed list", damaged, malformed, PayloadStatus::kDamaged},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Check(c.bytes, c.trust).status, c.status) << c.what;
  }
  // A signature made for other bytes does not hold.
  std::string swapped = signedListed;
  const size_t record = swapped.find("QUARIX-SEAL");
  const size_t sig = swapped.find(';', record) - 128;
  swapped.replace(sig, 128, signedOther.substr(signedOther.find(';', record) - 128, 128));
  EXPECT_EQ(Check(swapped, none).status, PayloadStatus::kBadSignature);
}

TEST_F(PayloadCheckTest, RefusalMessages) {
  const TrustList malformed = ParseTrustList("; makers\r\nnot a key\r\n");
  PayloadCheck check;
  const std::string path = "D:\\OS2\\INSTALL\\QUARIX.KEY";
  struct Case {
    PayloadStatus status;
    std::string message;
  } cases[] = {
      {PayloadStatus::kNoRecord, ""},
      {PayloadStatus::kIntact, ""},
      {PayloadStatus::kDamaged, "This installer is damaged and must be downloaded again."},
      {PayloadStatus::kBadSignature,
       "The signature of this installer does not hold: the installer is damaged and must be "
       "downloaded again."},
      {PayloadStatus::kUnsigned,
       "This installer is not signed. This system installs only installers signed by a key "
       "listed in D:\\OS2\\INSTALL\\QUARIX.KEY."},
      {PayloadStatus::kUntrustedKey,
       "This installer is signed by key 66687aadf862bd776c8fc18b8e9f8e20, which is not listed "
       "in D:\\OS2\\INSTALL\\QUARIX.KEY."},
      {PayloadStatus::kTrustListUnusable,
       "Line 2 of D:\\OS2\\INSTALL\\QUARIX.KEY is not a public key. No installer is accepted "
       "until the list is corrected."},
  };
  for (const auto& c : cases) {
    check.status = c.status;
    EXPECT_EQ(PayloadRefusalMessage(check, malformed, path), c.message);
  }
}

}  // namespace
}  // namespace quarix
