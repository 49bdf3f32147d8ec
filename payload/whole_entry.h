// Entries taken in one piece: a deflated or stored entry whose declared sizes both fit a bounded
// buffer has its bytes read from the archive window in one read, where its checked local header
// says they begin (payload/zip_entry.h), and a deflated one is inflated at once with libdeflate,
// several times faster than zlib's streaming inflate.
// Larger entries and encrypted ones stream through zlib (payload/extract_entry.cc).
//
// The piece is used only when it is exactly what the archive declares: libdeflate decoded the
// data without error, to the declared size, with the declared CRC. Anything else (damaged data,
// sizes that lie, a wrong CRC, a short read) is handed back undecided, so that the caller extracts
// the entry again through zlib and fails it exactly as that path does, with the same partial file
// and result.
//
// Memory: two buffers of kWholeEntryLimit per thread that extracts, made on first use and kept
// for the run; pages are touched only as far as the largest entry reaches.
#ifndef QUARIX_PAYLOAD_WHOLE_ENTRY_H_
#define QUARIX_PAYLOAD_WHOLE_ENTRY_H_

#include <cstddef>
#include <cstdint>

#include "unzip.h"

namespace quarix {

inline constexpr uint64_t kWholeEntryLimit = 1 << 20;

// True for a deflated or stored, unencrypted entry whose compressed and uncompressed sizes are
// both at most kWholeEntryLimit.
bool IsWholeEntry(const unz_file_info64& info);

// Whether IsWholeEntry may say yes (it may unless turned off). Tests turn it off to see what the
// streaming path alone does with the same archive. Any thread; takes effect at the next entry.
void SetWholeEntriesEnabled(bool enabled);

// How many entries came out whole since the process started: tests see with it which path an
// entry took.
uint64_t WholeEntriesInflated();

// Reads (and inflates) the entry described by `info` whose data begins at `dataStart` of an archive
// opened with OpenArchiveWindow (payload/archive.h), read with ReadArchiveShared, or taken from
// `prefetched` (its compressed_size bytes) when not null. True when the data came out whole and as
// declared: *data and *size then give it (in this thread's buffer or in `prefetched`, valid until
// the next call). False otherwise (also when the buffers cannot be had). Any thread.
bool InflateWholeEntry(unzFile zip, const unz_file_info64& info, uint64_t dataStart,
                       const char* prefetched, const char** data, size_t* size);

// This thread's two buffers of kWholeEntryLimit bytes (made on first use and kept for the run),
// lent to the streaming of larger entries (payload/raw_stream.h) so that it needs no memory of its
// own. Their content is lost at the next InflateWholeEntry. False when they cannot be had.
bool BorrowWholeEntryBuffers(char** raw, char** data);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_WHOLE_ENTRY_H_
