#include "payload/raw_stream.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>  // Z_DEFLATED

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "payload/archive.h"
#include "payload/whole_entry.h"

namespace quarix {

namespace {

// Bytes read from the archive at a time (deflate data, or stored data that is written as read):
// the size of each borrowed buffer.
constexpr size_t kPiece = kWholeEntryLimit;
// Inflated bytes written at a time: half a buffer, the other half being filled meanwhile.
constexpr size_t kOutPiece = kPiece / 2;

std::atomic<bool> g_enabled{true};
std::atomic<uint64_t> g_streamed{0};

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

// Writes the pieces handed to it on a thread of its own while the caller fills the next piece;
// without a thread it writes them as they are handed over. The caller alternates between two
// buffers: when Hand returns, the buffer handed over before is free again.
class PieceWriter {
 public:
  explicit PieceWriter(Sink* sink) : sink_(sink) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
  }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;
  ~PieceWriter() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Waits until the piece handed over before is written, then hands this one over. False once a
  // write failed (the sink says why); nothing is handed over then.
  bool Hand(const char* data, size_t size) {
    if (!thread_.joinable()) return sink_->Write(data, size);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return piece_ == nullptr; });
    if (failed_) return false;
    piece_ = data;
    size_ = size;
    changed_.notify_all();
    return true;
  }

  // Waits until every piece handed over is written. False when a write failed.
  bool Finish() {
    if (!thread_.joinable()) return sink_->writeError == platform::NO_ERROR;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return piece_ == nullptr; });
    return !failed_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return piece_ != nullptr || closing_; });
      if (piece_ == nullptr) return;
      const char* data = piece_;
      const size_t size = size_;
      lock.unlock();
      const bool written = sink_->Write(data, size);
      lock.lock();
      if (!written) failed_ = true;
      piece_ = nullptr;
      changed_.notify_all();
    }
  }

  Sink* sink_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* piece_ = nullptr;  // handed over and not yet written
  size_t size_ = 0;
  bool failed_ = false;
  bool closing_ = false;
};

// Copies min(compressed, declared) bytes of stored data from `start`, as the library does.
RawStreamResult CopyRange(unzFile zip, uint64_t start, uint64_t compressed, uint64_t declared,
                          char* buffer, Sink* sink) {
  const uint64_t total = std::min(compressed, declared);
  for (uint64_t done = 0; done < total;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, total - done));
    if (ReadArchiveShared(zip, start + done, buffer, count) != count) {
      return RawStreamResult::kUndecided;
    }
    if (!sink->Write(buffer, count)) return RawStreamResult::kWriteFailed;
    done += count;
  }
  return RawStreamResult::kDone;
}

// Inflates the raw deflate data of `compressed` bytes at `start` with ISA-L. Decided only for an
// intact entry: the deflate stream ended without a fault where exactly the declared size came out
// with the declared CRC; zlib under the library then inflates the same bytes without a fault and
// ends the entry the same way. (A crafted stream that breaks a rule zlib checks and ISA-L might
// not would still come out here, as the data its CRC declares.) Every other end (a fault, a stream
// that ends early or late, input that ends before the stream does, a wrong CRC) is left to the
// library, whose result and partial output depend on zlib's faults and its piece sizes.
RawStreamResult DeflateRange(unzFile zip, uint64_t start, uint64_t compressed, uint64_t declared,
                             uint32_t declaredCrc, char* in, char* out, Sink* sink) {
  thread_local std::unique_ptr<inflate_state> state(new (std::nothrow) inflate_state);
  if (!state) return RawStreamResult::kUndecided;
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  PieceWriter writer(sink);
  char* piece = out;  // the half of `out` being filled
  uint64_t consumed = 0;
  uint64_t produced = 0;
  size_t filled = 0;
  RawStreamResult result = RawStreamResult::kDone;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    if (state->avail_in == 0 && consumed < compressed) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, compressed - consumed));
      if (ReadArchiveShared(zip, start + consumed, in, count) != count) {
        result = RawStreamResult::kUndecided;
        break;
      }
      consumed += count;
      state->next_in = reinterpret_cast<uint8_t*>(in);
      state->avail_in = static_cast<uint32_t>(count);
    }
    const size_t room = kOutPiece - filled;
    state->next_out = reinterpret_cast<uint8_t*>(piece + filled);
    state->avail_out = static_cast<uint32_t>(room);
    const uint32_t inBefore = state->avail_in;
    const int status = isal_inflate(state.get());
    const size_t made = room - state->avail_out;
    filled += made;
    produced += made;
    // A fault; no output and no input taken (the input ended before the stream did); more than
    // the declared size (the library stops there, and the CRC decides).
    if (status < 0 ||
        (made == 0 && state->avail_in == inBefore && state->block_state != ISAL_BLOCK_FINISH) ||
        produced > declared) {
      result = RawStreamResult::kUndecided;
      break;
    }
    if (filled == kOutPiece) {
      if (!writer.Hand(piece, filled)) return RawStreamResult::kWriteFailed;
      piece = piece == out ? out + kOutPiece : out;
      filled = 0;
    }
  }
  if (result == RawStreamResult::kDone && filled > 0 && !writer.Hand(piece, filled)) {
    return RawStreamResult::kWriteFailed;
  }
  // A write that failed before the data did is what the library's stream meets first too.
  if (!writer.Finish()) return RawStreamResult::kWriteFailed;
  if (result != RawStreamResult::kDone) return result;
  if (sink->size != declared || sink->crc != declaredCrc) return RawStreamResult::kUndecided;
  return RawStreamResult::kDone;
}

}  // namespace

bool IsRawStreamEntry(const unz_file_info64& info) {
  return g_enabled && (info.compression_method == Z_DEFLATED || info.compression_method == 0) &&
         (info.flag & 1) == 0 && !IsWholeEntry(info);
}

void SetRawStreamingEnabled(bool enabled) { g_enabled = enabled; }

uint64_t RawStreamedEntries() { return g_streamed; }

RawStreamResult StreamRawEntry(unzFile zip, const unz_file_info64& info, uint64_t dataStart,
                               platform::File* out, uint32_t* crc, uint64_t* size,
                               platform::ApiRet* writeError) {
  char* in = nullptr;
  char* data = nullptr;
  if (!BorrowWholeEntryBuffers(&in, &data)) return RawStreamResult::kUndecided;
  // When the declared range ends inside the archive, every piece the library would read can be
  // read; when it does not, which piece fails and what was written before depend on its piece
  // sizes (the library also reads on after a deflate stream that ended before the declared size).
  const uint64_t start = dataStart;
  const uint64_t compressed = info.compressed_size;
  char last = 0;
  if (compressed == 0 || ReadArchiveShared(zip, start + compressed - 1, &last, 1) != 1) {
    return RawStreamResult::kUndecided;
  }
  Sink sink{out};
  const RawStreamResult result =
      info.compression_method == 0
          ? CopyRange(zip, start, compressed, info.uncompressed_size, data, &sink)
          : DeflateRange(zip, start, compressed, info.uncompressed_size,
                         static_cast<uint32_t>(info.crc), in, data, &sink);
  if (result == RawStreamResult::kWriteFailed) *writeError = sink.writeError;
  if (result != RawStreamResult::kDone) return result;
  *crc = sink.crc;
  *size = sink.size;
  ++g_streamed;
  return result;
}

}  // namespace quarix
