#include "payload/whole_entry.h"

#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <new>

#include "payload/archive.h"

namespace quarix {

namespace {

// The buffers and the decompressor of one extracting thread.
struct WholeBuffers {
  std::unique_ptr<char[]> raw;
  std::unique_ptr<char[]> data;
  libdeflate_decompressor* inflater = nullptr;

  WholeBuffers() = default;
  WholeBuffers(const WholeBuffers&) = delete;
  WholeBuffers& operator=(const WholeBuffers&) = delete;
  ~WholeBuffers() {
    if (inflater != nullptr) libdeflate_free_decompressor(inflater);
  }

  bool Ready() {
    if (!raw) raw.reset(new (std::nothrow) char[kWholeEntryLimit]);
    if (!data) data.reset(new (std::nothrow) char[kWholeEntryLimit]);
    if (inflater == nullptr) inflater = libdeflate_alloc_decompressor();
    return raw && data && inflater != nullptr;
  }
};

WholeBuffers& ThreadBuffers() {
  thread_local WholeBuffers buffers;
  return buffers;
}

std::atomic<bool> g_enabled{true};
std::atomic<uint64_t> g_inflated{0};

}  // namespace

void SetWholeEntriesEnabled(bool enabled) { g_enabled = enabled; }

uint64_t WholeEntriesInflated() { return g_inflated; }

bool IsWholeEntry(const unz_file_info64& info) {
  return g_enabled && (info.compression_method == Z_DEFLATED || info.compression_method == 0) &&
         (info.flag & 1) == 0 && info.compressed_size <= kWholeEntryLimit &&
         info.uncompressed_size <= kWholeEntryLimit;
}

bool BorrowWholeEntryBuffers(char** raw, char** data) {
  WholeBuffers& buffers = ThreadBuffers();
  if (!buffers.Ready()) return false;
  *raw = buffers.raw.get();
  *data = buffers.data.get();
  return true;
}

bool InflateWholeEntry(unzFile zip, const unz_file_info64& info, uint64_t dataStart,
                       const char* prefetched, const char** data, size_t* size) {
  WholeBuffers& buffers = ThreadBuffers();
  if (!IsWholeEntry(info) || !buffers.Ready()) return false;
  // The declared compressed size, read where the checked local header says the data begins.
  // Read straight from the archive's window: the library's raw read would copy it byte by byte
  // and sum a CRC of the compressed bytes that nothing checks. A short read leaves the decision
  // to the streaming path.
  const auto rawSize = static_cast<size_t>(info.compressed_size);
  const char* raw = prefetched;
  if (raw == nullptr) {
    if (ReadArchiveShared(zip, dataStart, buffers.raw.get(), rawSize) != rawSize) return false;
    raw = buffers.raw.get();
  }
  const char* out = raw;
  size_t produced = rawSize;
  if (info.compression_method == Z_DEFLATED) {
    // The output room is the declared size: data that would come out longer stops as
    // LIBDEFLATE_INSUFFICIENT_SPACE.
    size_t used = 0;
    if (libdeflate_deflate_decompress_ex(buffers.inflater, raw, rawSize, buffers.data.get(),
                                         static_cast<size_t>(info.uncompressed_size), &used,
                                         &produced) != LIBDEFLATE_SUCCESS) {
      return false;
    }
    out = buffers.data.get();
  }
  if (produced != info.uncompressed_size || libdeflate_crc32(0, out, produced) != info.crc) {
    return false;
  }
  *data = out;
  *size = produced;
  ++g_inflated;
  return true;
}

}  // namespace quarix
