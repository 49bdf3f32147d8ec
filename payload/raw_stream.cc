#include "payload/raw_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "payload/archive.h"
#include "payload/whole_entry.h"

namespace quarix {

namespace {

// Compressed bytes read at a time, and output bytes written at a time: the size of each borrowed
// buffer. A multiple of the piece the library reads (16 KiB), counted from the data's first byte
// as the library counts them: whenever zlib here runs out of input, the library's piece would have
// run out at the same place or earlier, so zlib here never decodes less ahead of the output than
// zlib under the library (see DeflateRange).
constexpr size_t kPiece = kWholeEntryLimit;
static_assert(kPiece % 16384 == 0);

std::atomic<bool> g_enabled{true};
std::atomic<uint64_t> g_streamed{0};

// A raw inflate state that ends itself.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  bool ready() const { return ready_; }
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// What came out so far, and where it goes.
struct Sink {
  platform::File* out;
  uint32_t crc = 0;
  uint64_t size = 0;
  platform::ApiRet writeError = platform::NO_ERROR;

  bool Write(const char* data, size_t count) {
    crc = libdeflate_crc32(crc, data, count);
    size += count;
    writeError = out->Write(data, count);
    return writeError == platform::NO_ERROR;
  }
};

// Copies min(compressed, declared) bytes of stored data from `start`, as the library does.
RawStreamResult CopyRange(unzFile zip, uint64_t start, uint64_t compressed, uint64_t declared,
                          char* buffer, Sink* sink) {
  const uint64_t total = std::min(compressed, declared);
  for (uint64_t done = 0; done < total;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, total - done));
    if (ReadArchiveBytes(zip, start + done, buffer, count) != count) {
      return RawStreamResult::kUndecided;
    }
    if (!sink->Write(buffer, count)) return RawStreamResult::kWriteFailed;
    done += count;
  }
  return RawStreamResult::kDone;
}

// Inflates the raw deflate data of `compressed` bytes at `start`, writing at most `declared`
// bytes. Decided when the output reached the declared size, or the deflate stream ended, without a
// fault: the library's zlib decodes the same stream up to the same output and never further ahead
// (its input pieces end where these do or earlier), so it cannot find a fault that zlib here did
// not. Every other end (a fault, input that ends before the stream does) is left to the library,
// whose result and partial output depend on its piece sizes.
RawStreamResult DeflateRange(unzFile zip, uint64_t start, uint64_t compressed, uint64_t declared,
                             char* in, char* out, Sink* sink) {
  Inflater inflater;
  if (!inflater.ready()) return RawStreamResult::kUndecided;
  z_stream* stream = inflater.get();
  uint64_t consumed = 0;  // compressed bytes handed to zlib
  size_t filled = 0;      // bytes in `out` not yet written
  for (;;) {
    if (sink->size + filled == declared) break;
    if (stream->avail_in == 0 && consumed < compressed) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, compressed - consumed));
      if (ReadArchiveBytes(zip, start + consumed, in, count) != count) {
        return RawStreamResult::kUndecided;
      }
      consumed += count;
      stream->next_in = reinterpret_cast<Bytef*>(in);
      stream->avail_in = static_cast<uInt>(count);
    }
    const size_t room =
        static_cast<size_t>(std::min<uint64_t>(kPiece - filled, declared - sink->size - filled));
    stream->next_out = reinterpret_cast<Bytef*>(out + filled);
    stream->avail_out = static_cast<uInt>(room);
    const int status = inflate(stream, Z_SYNC_FLUSH);
    filled += room - stream->avail_out;
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) return RawStreamResult::kUndecided;
    if (filled == kPiece) {
      if (!sink->Write(out, filled)) return RawStreamResult::kWriteFailed;
      filled = 0;
    }
  }
  if (filled > 0 && !sink->Write(out, filled)) return RawStreamResult::kWriteFailed;
  return RawStreamResult::kDone;
}

}  // namespace

bool IsRawStreamEntry(const unz_file_info& info) {
  return g_enabled && (info.compression_method == Z_DEFLATED || info.compression_method == 0) &&
         (info.flag & 1) == 0 && !IsWholeEntry(info);
}

void SetRawStreamingEnabled(bool enabled) { g_enabled = enabled; }

uint64_t RawStreamedEntries() { return g_streamed; }

int OpenRawStreamEntry(unzFile zip) { return unzOpenCurrentFile2(zip, nullptr, nullptr, 1); }

RawStreamResult StreamRawEntry(unzFile zip, const unz_file_info& info, platform::File* out,
                               uint32_t* crc, uint64_t* size, platform::ApiRet* writeError) {
  char* in = nullptr;
  char* data = nullptr;
  if (!BorrowWholeEntryBuffers(&in, &data)) return RawStreamResult::kUndecided;
  // Where the library found the data after checking the local header. When the declared range
  // ends inside the archive, every piece the library would read can be read; when it does not,
  // which piece fails and what was written before depend on its piece sizes.
  const uint64_t start = unzGetCurrentFileZStreamPos64(zip);
  const uint64_t compressed = info.compressed_size;
  char last = 0;
  if (compressed == 0 || ReadArchiveBytes(zip, start + compressed - 1, &last, 1) != 1) {
    return RawStreamResult::kUndecided;
  }
  Sink sink{out};
  const RawStreamResult result =
      info.compression_method == 0
          ? CopyRange(zip, start, compressed, info.uncompressed_size, data, &sink)
          : DeflateRange(zip, start, compressed, info.uncompressed_size, in, data, &sink);
  if (result == RawStreamResult::kWriteFailed) *writeError = sink.writeError;
  if (result != RawStreamResult::kDone) return result;
  *crc = sink.crc;
  *size = sink.size;
  ++g_streamed;
  return result;
}

}  // namespace quarix
