// Entries too large to be taken whole (payload/whole_entry.h), deflated or stored and not
// encrypted, streamed from their raw data: the compressed bytes read straight from the archive
// window in large pieces from where the checked local header says they begin (payload/zip_entry.h),
// inflated with ISA-L (about twice as fast as zlib's inflate) into a large buffer and written from
// there by a thread of its own (with the CRC over what came out) while the next piece is inflated.
// This also saves minizip's byte-by-byte copy of the compressed data, its second CRC and its small
// pieces, and it carries entries past 4 GiB, which the library's own stream cannot (it reads the
// ZIP64 sizes as 0xFFFFFFFF). Sizes and positions are 64-bit throughout.
//
// The stream decides an entry only when the minizip streaming path (payload/extract_entry.cc) is
// certain to end the same way. A deflated entry: its deflate stream ended without a fault where
// exactly the declared size came out, with the declared CRC. A stored one: its whole declared
// compressed range lies inside the archive, so that what comes out is exactly what that path
// copies (at most the declared size) and its CRC decides. Anything else (a fault in the data,
// sizes or a CRC that lie about deflated data, a range that reaches beyond the archive, a failed
// read) is handed back undecided, and the caller empties the file and streams the entry again
// through minizip, which fails it as it always has, with the same partial file and result.
//
// Memory: the whole-entry buffers of the extracting thread (BorrowWholeEntryBuffers) and one ISA-L
// inflate state per extracting thread, made on first use and kept for the run. Threads: a deflated
// entry is written by a thread started for it and ended before StreamRawEntry returns; without one
// (it could not be started) the pieces are written as they come out.
#ifndef QUARIX_PAYLOAD_RAW_STREAM_H_
#define QUARIX_PAYLOAD_RAW_STREAM_H_

#include <cstdint>

#include "platform/file.h"
#include "unzip.h"

namespace quarix {

// True for a deflated or stored, unencrypted entry that IsWholeEntry turns down: copy it with
// StreamRawEntry.
bool IsRawStreamEntry(const unz_file_info64& info);

// Whether IsRawStreamEntry may say yes (it may unless turned off). Tests turn it off to see what
// the minizip streaming path alone does with the same archive. Any thread; takes effect at the
// next entry.
void SetRawStreamingEnabled(bool enabled);

// How many entries StreamRawEntry decided since the process started: tests see with it which
// path an entry took.
uint64_t RawStreamedEntries();

enum class RawStreamResult {
  kDone,         // the data came out and was written: *crc and *size say what came out
  kWriteFailed,  // a write to out failed: *writeError says why
  kUndecided,    // see above; out may hold part of the data
};

// Copies the entry described by `info` whose data begins at `dataStart` of an archive opened with
// OpenArchiveWindow (payload/archive.h) to out, reading it with ReadArchiveShared. Any thread.
RawStreamResult StreamRawEntry(unzFile zip, const unz_file_info64& info, uint64_t dataStart,
                               platform::File* out, uint32_t* crc, uint64_t* size,
                               platform::ApiRet* writeError);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_RAW_STREAM_H_
