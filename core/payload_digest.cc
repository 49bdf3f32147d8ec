#include "core/payload_digest.h"

#include <isa-l/crc64.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/crypto.h"
#include "platform/file.h"
#include "platform/text.h"

namespace quarix {
namespace {

using platform::crypto::Sha256Digest;

std::string Crc64Text(uint64_t crc) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(crc));
  return text;
}

uint64_t Crc64(uint64_t crc, const void* data, size_t size) {
  return crc64_ecma_refl(crc, static_cast<const uint8_t*>(data), size);
}

uint64_t TotalLength(std::span<const FileRange> ranges) {
  uint64_t total = 0;
  for (const FileRange& r : ranges) total += r.length;
  return total;
}

// Reads `size` bytes at `position` of the stream of bytes that the ranges make, into buffer.
bool ReadStream(const platform::File& file, std::span<const FileRange> ranges, uint64_t position,
                char* buffer, size_t size) {
  for (const FileRange& r : ranges) {
    if (size == 0) break;
    if (position >= r.length) {
      position -= r.length;
      continue;
    }
    const size_t part = static_cast<size_t>(std::min<uint64_t>(size, r.length - position));
    size_t got = 0;
    if (file.ReadAt(r.offset + position, buffer, part, &got) != platform::NO_ERROR || got != part) {
      return false;
    }
    buffer += part;
    size -= part;
    position = 0;
  }
  return size == 0;
}

// Files are read in parts of this size: small enough to stay in the processor's cache between the
// read and the digest, and to keep the process's memory small.
constexpr size_t kReadBytes = 128 << 10;

std::unique_ptr<char[]> ReadBuffer() {
  // Not value-initialised: every byte used is read into it first.
  return std::unique_ptr<char[]>(new char[kReadBytes]);
}

// SHA-256 of the piece digests in order.
DigestResult DigestOfPieces(const std::vector<Sha256Digest>& pieces, std::string* hex) {
  Sha256Digest all;
  if (!platform::crypto::Sha256(pieces.data(), pieces.size() * sizeof(Sha256Digest), &all)) {
    return DigestResult::kNoLibrary;
  }
  *hex = platform::HexText(all.data(), all.size());
  return DigestResult::kDone;
}

// CRC-64/XZ's polynomial, reflected.
constexpr uint64_t kCrc64Polynomial = 0xC96C5795D7870F42ULL;

uint64_t Gf2Times(const uint64_t* matrix, uint64_t vector) {
  uint64_t sum = 0;
  for (; vector != 0; vector >>= 1, ++matrix) {
    if ((vector & 1) != 0) sum ^= *matrix;
  }
  return sum;
}

void Gf2Square(uint64_t* square, const uint64_t* matrix) {
  for (int n = 0; n < 64; ++n) square[n] = Gf2Times(matrix, matrix[n]);
}

// The CRC-64 of A followed by B from A's CRC, B's CRC and B's length: A's CRC moved on over
// `length` zero bytes (by squaring the one-bit shift operator), then B's added (as zlib's
// crc32_combine does for its CRC).
uint64_t Crc64Combine(uint64_t crcA, uint64_t crcB, uint64_t length) {
  if (length == 0) return crcA;
  uint64_t even[64];
  uint64_t odd[64];
  odd[0] = kCrc64Polynomial;  // one zero bit
  for (int n = 1; n < 64; ++n) odd[n] = uint64_t{1} << (n - 1);
  Gf2Square(even, odd);  // two zero bits
  Gf2Square(odd, even);  // four
  for (;;) {
    Gf2Square(even, odd);  // one zero byte, then 4, 16...
    if ((length & 1) != 0) crcA = Gf2Times(even, crcA);
    length >>= 1;
    if (length == 0) break;
    Gf2Square(odd, even);
    if ((length & 1) != 0) crcA = Gf2Times(odd, crcA);
    length >>= 1;
    if (length == 0) break;
  }
  return crcA ^ crcB;
}

// The CRC-64 of the bytes [from, to) of the stream the ranges make; false on a failed read.
bool Crc64OfPart(const platform::File& file, std::span<const FileRange> ranges, uint64_t from,
                 uint64_t to, uint64_t* crc) {
  const std::unique_ptr<char[]> buffer = ReadBuffer();
  uint64_t sum = 0;
  for (uint64_t position = from; position < to;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(kReadBytes, to - position));
    if (!ReadStream(file, ranges, position, buffer.get(), size)) return false;
    sum = Crc64(sum, buffer.get(), size);
    position += size;
  }
  *crc = sum;
  return true;
}

// Payloads of two pieces or more are summed in two halves at once, this thread and a helper, and
// the halves' CRCs combined: the check before an installation writes anything takes half as long.
DigestResult Crc64OfFile(const platform::File& file, std::span<const FileRange> ranges,
                         std::string* hex) {
  const uint64_t total = TotalLength(ranges);
  const uint64_t half = total >= 2 * kDigestPieceBytes ? total / 2 : total;
  uint64_t second = 0;
  bool secondRead = true;
  std::thread helper;
  if (half < total && std::thread::hardware_concurrency() >= 2) {
    try {
      helper = std::thread([&] { secondRead = Crc64OfPart(file, ranges, half, total, &second); });
    } catch (const std::system_error&) {
      // No second thread: this one sums both halves.
    }
  }
  uint64_t first = 0;
  bool firstRead = Crc64OfPart(file, ranges, 0, half, &first);
  if (helper.joinable()) {
    helper.join();
  } else if (half < total) {
    secondRead = Crc64OfPart(file, ranges, half, total, &second);
  }
  if (!firstRead || !secondRead) return DigestResult::kReadFailed;
  *hex = Crc64Text(half < total ? Crc64Combine(first, second, total - half) : first);
  return DigestResult::kDone;
}

// The pieces are handed out one at a time to this thread and one helper; each digest lands in its
// own slot, so the order of the work does not matter.
DigestResult Sha256PiecesOfFile(const platform::File& file, std::span<const FileRange> ranges,
                                std::string* hex) {
  if (!platform::crypto::Available()) return DigestResult::kNoLibrary;
  const uint64_t total = TotalLength(ranges);
  const size_t count = static_cast<size_t>((total + kDigestPieceBytes - 1) / kDigestPieceBytes);
  std::vector<Sha256Digest> pieces(count);
  std::atomic<size_t> next{0};
  std::atomic<int> failure{static_cast<int>(DigestResult::kDone)};
  auto work = [&] {
    const std::unique_ptr<char[]> buffer = ReadBuffer();
    platform::crypto::Sha256Stream sha;
    for (size_t i = next++; i < count; i = next++) {
      if (failure.load() != static_cast<int>(DigestResult::kDone)) return;
      const uint64_t start = static_cast<uint64_t>(i) * kDigestPieceBytes;
      const uint64_t end = std::min<uint64_t>(start + kDigestPieceBytes, total);
      if (!sha.Start()) {
        failure = static_cast<int>(DigestResult::kNoLibrary);
        return;
      }
      for (uint64_t position = start; position < end;) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(kReadBytes, end - position));
        if (!ReadStream(file, ranges, position, buffer.get(), size)) {
          failure = static_cast<int>(DigestResult::kReadFailed);
          return;
        }
        if (!sha.Add(buffer.get(), size)) {
          failure = static_cast<int>(DigestResult::kNoLibrary);
          return;
        }
        position += size;
      }
      if (!sha.Finish(&pieces[i])) {
        failure = static_cast<int>(DigestResult::kNoLibrary);
        return;
      }
    }
  };
  std::thread helper;
  if (count >= 2 && std::thread::hardware_concurrency() >= 2) {
    try {
      helper = std::thread(work);
    } catch (const std::system_error&) {
      // No second thread: this one does all the pieces.
    }
  }
  work();
  if (helper.joinable()) helper.join();
  if (failure.load() != static_cast<int>(DigestResult::kDone)) {
    return static_cast<DigestResult>(failure.load());
  }
  return DigestOfPieces(pieces, hex);
}

}  // namespace

DigestResult DigestFileRanges(const platform::File& file, DigestKind kind,
                              std::span<const FileRange> ranges, std::string* hex) {
  // Ranges the file cannot hold are refused before any work (or any table of pieces) is made.
  uint64_t size = 0;
  if (file.Size(&size) != platform::NO_ERROR) return DigestResult::kReadFailed;
  for (const FileRange& r : ranges) {
    if (r.offset > size || r.length > size - r.offset) return DigestResult::kReadFailed;
  }
  return kind == DigestKind::kCrc64 ? Crc64OfFile(file, ranges, hex)
                                    : Sha256PiecesOfFile(file, ranges, hex);
}

DigestResult DigestBytes(DigestKind kind, std::string_view bytes, std::string* hex) {
  if (kind == DigestKind::kCrc64) {
    *hex = Crc64Text(Crc64(0, bytes.data(), bytes.size()));
    return DigestResult::kDone;
  }
  std::vector<Sha256Digest> pieces;
  for (size_t at = 0; at < bytes.size(); at += kDigestPieceBytes) {
    const std::string_view piece = bytes.substr(at, kDigestPieceBytes);
    if (!platform::crypto::Sha256(piece.data(), piece.size(), &pieces.emplace_back())) {
      return DigestResult::kNoLibrary;
    }
  }
  return DigestOfPieces(pieces, hex);
}

}  // namespace quarix
