// The digests an integrity record names (core/layout.h), over byte ranges of an installer file or
// over bytes in memory. The two give the same text for the same bytes.
//
//   crc64         CRC-64/XZ (ECMA-182 polynomial, reflected, as xz checks its streams) of the
//                 bytes, 16 hexadecimal digits, most significant first. A record without signature
//                 only has to tell damage: anyone can write such a record anew, whatever its
//                 digest, so the fastest check that finds every burst of up to 64 bits is the right
//                 one.
//   sha256pieces  SHA-256 of the concatenated SHA-256 digests of the bytes' 1 MiB pieces (the last
//                 one shorter; no piece for no bytes), 64 digits. Signed records need a digest no
//                 one can match with other bytes; the pieces can be digested in any order and on
//                 several cores at once.
//
// Every function may be called from any thread; each call uses only its own buffers.
#ifndef QUARIX_CORE_PAYLOAD_DIGEST_H_
#define QUARIX_CORE_PAYLOAD_DIGEST_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/layout.h"
#include "platform/file.h"

namespace quarix {

inline constexpr size_t kDigestPieceBytes = 1 << 20;

struct FileRange {
  uint64_t offset = 0;
  uint64_t length = 0;
};

enum class [[nodiscard]] DigestResult{
    kDone,
    kReadFailed,  // a range could not be read whole (the file is shorter, or a read error)
    kNoLibrary,   // SHA-256 is needed and libcrypto cannot be loaded (platform/crypto.h)
};

// The digest of the ranges of `file`, read one after another as one stream of bytes, into *hex.
// The file is read with platform::File::ReadAt: the stream's position is not moved. "sha256pieces"
// digests its pieces on up to two threads.
DigestResult DigestFileRanges(const platform::File& file, DigestKind kind,
                              std::span<const FileRange> ranges, std::string* hex);

// The digest of bytes in memory, on the calling thread.
DigestResult DigestBytes(DigestKind kind, std::string_view bytes, std::string* hex);

}  // namespace quarix

#endif  // QUARIX_CORE_PAYLOAD_DIGEST_H_
