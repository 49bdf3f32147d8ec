// Entries too large to be taken whole (payload/whole_entry.h), deflated or stored and not
// encrypted, streamed from their raw data: opened in minizip's raw mode (which checks the local
// header and finds the data), the compressed bytes read straight from the archive window in large
// pieces, inflated with zlib into a large buffer and written from there, with one CRC over what
// came out. This saves minizip's byte-by-byte copy of the compressed data, its second CRC and its
// small pieces.
//
// The stream decides an entry only when the minizip streaming path (payload/extract_entry.cc) is
// certain to end the same way: the whole declared compressed range lies inside the archive, and
// zlib found no fault in the data up to the declared size or the end of the deflate stream,
// whichever came first. What comes out is then exactly what that path writes: at most the declared
// size, up to where the data ends. Anything else (a fault in the data, data that ends before the
// deflate stream does, a range that reaches beyond the archive, a failed read) is handed back
// undecided, and the caller empties the file and streams the entry again through minizip, which
// fails it as it always has, with the same partial file and result.
//
// Memory: the whole-entry buffers of the extracting thread (BorrowWholeEntryBuffers) and zlib's
// inflate state for the entry.
#ifndef QUARIX_PAYLOAD_RAW_STREAM_H_
#define QUARIX_PAYLOAD_RAW_STREAM_H_

#include <cstdint>

#include "platform/file.h"
#include "unzip.h"

namespace quarix {

// True for a deflated or stored, unencrypted entry that IsWholeEntry turns down: open it with
// OpenRawStreamEntry and copy it with StreamRawEntry.
bool IsRawStreamEntry(const unz_file_info& info);

// Whether IsRawStreamEntry may say yes (it may unless turned off). Tests turn it off to see what
// the minizip streaming path alone does with the same archive. Any thread; takes effect at the
// next entry.
void SetRawStreamingEnabled(bool enabled);

// How many entries StreamRawEntry decided since the process started: tests see with it which
// path an entry took.
uint64_t RawStreamedEntries();

// Opens the current entry's raw data (the result of unzOpenCurrentFile2).
int OpenRawStreamEntry(unzFile zip);

enum class RawStreamResult {
  kDone,         // the data came out and was written: *crc and *size say what came out
  kWriteFailed,  // a write to out failed: *writeError says why
  kUndecided,    // see above; out may hold part of the data
};

// Copies the raw entry opened by OpenRawStreamEntry, of an archive opened with OpenArchiveWindow
// (payload/archive.h), to out. The entry stays open.
RawStreamResult StreamRawEntry(unzFile zip, const unz_file_info& info, platform::File* out,
                               uint32_t* crc, uint64_t* size, platform::ApiRet* writeError);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_RAW_STREAM_H_
