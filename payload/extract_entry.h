// Extraction of the archive's current entry, shared by the package and single-file loops.
#ifndef QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
#define QUARIX_PAYLOAD_EXTRACT_ENTRY_H_

#include "unzip.h"

namespace quarix {

// Size of the read buffer through which each entry's data is copied.
inline constexpr int kReadBufferSize = 32768;

// Writes the current entry of `zip` to its target path. Deflated entries that fit the whole-entry
// buffers are inflated in one piece (payload/whole_entry.h); larger deflated or stored ones stream
// from their raw data (payload/raw_stream.h); the others, and any of those two ways leave
// undecided, stream through minizip with a read buffer of kReadBufferSize; all end in the same
// results. While *overwriteAll is clear an existing
// newer target is confirmed with AskOverwrite (All sets it). Returns 0, -1 (target not writable, or
// a write failed), -104 (no read buffer), EXTRACT_CANCELLED, EXTRACT_NAME_REFUSED, or the failing
// minizip call's code (-105 for a CRC mismatch, found when the entry is closed after its file was
// written, dated and logged).
int ExtractCurrentEntry(unzFile zip, bool* overwriteAll);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
