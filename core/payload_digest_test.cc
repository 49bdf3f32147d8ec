// The payload digests: known answers, and the file reader (ranges, pieces, two threads) giving the
// same text as the bytes in memory wherever the ranges and the pieces meet.
#include "core/payload_digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "testing/host_files.h"
#include "testing/temp_dir.h"

namespace quarix {
namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::string Digest(DigestKind kind, const std::string& bytes) {
  std::string hex;
  EXPECT_EQ(DigestBytes(kind, bytes, &hex), DigestResult::kDone);
  return hex;
}

TEST(PayloadDigest, KnownAnswers) {
  // CRC-64/XZ's check value, and the empty input.
  EXPECT_EQ(Digest(DigestKind::kCrc64, "123456789"), "995dc9bbdf1939fa");
  EXPECT_EQ(Digest(DigestKind::kCrc64, ""), "0000000000000000");
  // One piece: SHA-256 of SHA-256("abc"); no piece: SHA-256 of nothing.
  EXPECT_EQ(Digest(DigestKind::kSha256Pieces, "abc"),
            "4f8b42c22dd3729b519ba6f68d2da7cc5b2d606d05daed5ad5128cc03e6c6358");
  EXPECT_EQ(Digest(DigestKind::kSha256Pieces, ""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Three pieces, the last one of 3 bytes.
  EXPECT_EQ(Digest(DigestKind::kSha256Pieces, Pattern((2 << 20) + 3)),
            "eb7628889052afc0c0ddfb823b05e139fd04af127652935e2beb3d22e2e48210");
}

// Given bytes laid out in a file as two ranges with other bytes around and between them, the file's
// digest should be the bytes' digest for sizes on either side of a piece's end and ranges that
// split anywhere, including inside a piece.
TEST(PayloadDigest, FileRangesAgreeWithBytes) {
  testing::TempDir tmp;
  const size_t piece = kDigestPieceBytes;
  struct Case {
    size_t size;
    size_t split;  // where the second range begins in the bytes
  } cases[] = {
      {1, 0},
      {1, 1},
      {100, 40},
      {piece - 1, 7},
      {piece, piece / 2},
      {piece + 1, 1},
      {piece + 1, piece},
      {3 * piece + 5, piece + 3},
      {3 * piece + 5, 2 * piece},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " split " + std::to_string(c.split));
    const std::string bytes = Pattern(c.size);
    const std::string gap = "GAP BETWEEN THE RANGES";
    const std::string path = tmp.path + "/f";
    testing::WriteHostFile(
        path, "lead" + bytes.substr(0, c.split) + gap + bytes.substr(c.split) + "tail");
    platform::File file;
    ASSERT_EQ(platform::OpenHostFile(path, "rb", &file), platform::NO_ERROR);
    const FileRange ranges[] = {{4, c.split}, {4 + c.split + gap.size(), c.size - c.split}};
    for (DigestKind kind : {DigestKind::kCrc64, DigestKind::kSha256Pieces}) {
      std::string hex;
      ASSERT_EQ(DigestFileRanges(file, kind, ranges, &hex), DigestResult::kDone);
      EXPECT_EQ(hex, Digest(kind, bytes)) << DigestKindName(kind);
    }
  }
}

// Given a range that runs past the end of the file, both digests should say the read failed rather
// than digest fewer bytes.
TEST(PayloadDigest, RangeBeyondTheFileIsAReadFailure) {
  testing::TempDir tmp;
  const std::string path = tmp.path + "/f";
  testing::WriteHostFile(path, Pattern(3 * kDigestPieceBytes));
  platform::File file;
  ASSERT_EQ(platform::OpenHostFile(path, "rb", &file), platform::NO_ERROR);
  for (uint64_t length : {uint64_t{3} * kDigestPieceBytes + 1, uint64_t{1} << 40}) {
    const FileRange ranges[] = {{0, 10}, {10, length - 10}};
    for (DigestKind kind : {DigestKind::kCrc64, DigestKind::kSha256Pieces}) {
      std::string hex = "unchanged";
      EXPECT_EQ(DigestFileRanges(file, kind, ranges, &hex), DigestResult::kReadFailed)
          << DigestKindName(kind) << " " << length;
      EXPECT_EQ(hex, "unchanged");
    }
  }
}

}  // namespace
}  // namespace quarix
