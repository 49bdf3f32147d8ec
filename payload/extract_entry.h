// Extraction of the archive's current entry, shared by the package and single-file loops.
#ifndef QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
#define QUARIX_PAYLOAD_EXTRACT_ENTRY_H_

#include "core/install_context.h"
#include "payload/entry_result.h"
#include "unzip.h"

namespace quarix {

// Size of the read buffer through which each entry's data is copied.
inline constexpr int kReadBufferSize = 32768;

// What one loop over a package's entries carries from one entry to the next.
struct EntryLoop {
  // The overwrite-all switch: while clear, an existing newer target is confirmed with AskOverwrite
  // (All sets it).
  bool overwriteAll = false;
  // The last target the keeper looked at was new: the next one is created where nothing may stand
  // (CreateWhereNothingStands) before anything looks at what is there. Only the cost depends on it.
  bool expectNew = true;
};

// Writes the current entry of `zip` to its target path (under ctx's userPath, recorded in its log).
// The entry's central record and local header are read and must agree, names included
// (payload/zip_entry.h). Deflated entries that fit the whole-entry buffers are inflated in one
// piece (payload/whole_entry.h); larger deflated or stored ones stream from their raw data
// (payload/raw_stream.h); the others, and any of those two ways leave undecided, stream through
// minizip with a read buffer of kReadBufferSize; all end in the same results. `loop` carries the
// overwrite-all switch and the keeper's expectation from entry to entry.
//
// Returns kOk; kWriteFailed (target not writable, or a write failed: "Could not write ..." names
// the file and the cause); kReadFailed (the archive could not be read: "Could not read ..." says
// why); kNoBuffer; kCancelled; kNameRefused; kDamaged (the local header disagrees with the central
// record: another name, say); kCrcMismatch (found when the entry is closed after its file was
// written, dated and logged); or kLibraryError. A file whose data could not be read or written
// whole is deleted, and "<FileRemoved>" follows its "<FileInst>" record.
EntryResult ExtractCurrentEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
