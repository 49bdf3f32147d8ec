// Extraction of one entry of a package archive, in steps, shared by the package and single-file
// loops (payload/extract.cc).
//
// Each entry is prepared on the thread that walks the archive, in archive order: its records read
// and checked, its folders made, the overwrite question asked, the file that stands there kept, the
// new file opened and its "<FileInst>" record written, all before any of its data. Its data is then
// copied (on any thread: payload/entry_workers.h), and the entry is retired in archive order again
// on the walking thread: what it has to say is said, the new data takes the kept original's place
// or, for an entry that failed, the new file goes and the original comes back.
#ifndef QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
#define QUARIX_PAYLOAD_EXTRACT_ENTRY_H_

#include <functional>
#include <string>

#include "core/install_context.h"
#include "payload/entry_job.h"
#include "payload/entry_result.h"
#include "unzip.h"

namespace quarix {

// Size of the read buffer through which each entry's data is copied by the archive library.
inline constexpr int kReadBufferSize = 32768;

// What one loop over a package's entries carries from one entry to the next.
struct EntryLoop {
  // The overwrite-all switch: while clear, an existing newer target is confirmed with AskOverwrite
  // (All sets it).
  bool overwriteAll = false;
  // The last target was new: the next one is created where nothing may stand before anything
  // looks at what is there. Only the cost depends on it.
  bool expectNew = true;
  // The folder of the last file created in place, known to be there: a file in the same folder
  // needs no look before its record is written.
  std::string folderThere;
};

// Reads the current entry of `zip` into `job`: its central record and local header, which must
// agree (payload/zip_entry.h), its target path (under ctx's userPath), which way its data goes
// (whole, raw stream, or the library's stream, opened now). A directory entry is made here. True
// when the overwrite question must be asked before it goes on (job->ask; the caller first retires
// every entry before it, then calls PrepareEntry). A failure leaves job->result set.
bool BeginEntry(InstallContext& ctx, unzFile zip, const EntryLoop& loop, EntryJob* job);

// After BeginEntry: asks the overwrite question when job->ask says so, creates the new file where
// nothing stands, or else keeps the file that stands there (payload/file_keeper.h) and opens the
// new one, and writes its "<FileInst>" record. An entry streamed by the library is copied here
// too, and its stream closed; any other sets job->copyPending for CopyEntryData. Walking thread.
//
// A file that stands there is kept (moved away, to be put back should an entry before it fail)
// while the entries before it are still in flight. It is touched only once every entry before it
// has come out whole where it would be overwritten in place (the run keeps nothing), or where an
// entry in flight writes the same file (`inFlight` says whether one with the given
// EntryJob::fileKey is): `settle` retires them all first and says whether they all did. When one
// did not, PrepareEntry returns false having done nothing more: the entry is to be abandoned
// (AbandonEntry, which also closes the library's stream it may have open), and
// the file there stays as it is.
bool PrepareEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop, EntryJob* job,
                  const std::function<bool()>& settle,
                  const std::function<bool(const std::string& fileKey)>& inFlight);

// Copies the data of a prepared entry taken whole or streamed from its raw data (job->copyPending),
// closes its file with the entry's date and checks CRC and size. What the fast ways leave undecided
// is left to the library when the entry retires. Any thread, while the archive stays open; touches
// nothing but the job, the archive's file (read with ReadArchiveShared) and the new file.
void CopyEntryData(unzFile zip, EntryJob* job);

// Retires an entry in archive order (walking thread): copies what was left undecided again through
// the library, says why a failed entry failed, puts the new data of a kept file in place, and for a
// failed entry deletes the new file (with "<FileRemoved>" after its "<FileInst>" record) and puts
// the original back. Returns the entry's result: kOk; kWriteFailed (target not writable, or a
// write failed: "Could not write ..." names the file and the cause); kReadFailed (the archive could
// not be read: "Could not read ..." says why); kNoBuffer; kCancelled; kNameRefused; kDamaged (the
// local header disagrees with the central record); kCrcMismatch (found after the file was written,
// dated and logged); or kLibraryError.
EntryResult RetireEntry(InstallContext& ctx, unzFile zip, EntryJob* job);

// Undoes a prepared entry after an entry before it failed, saying nothing but a put-back that
// failed: its new file goes (with "<FileRemoved>"), its original comes back. Walking thread, once
// its copy is done or never started.
void AbandonEntry(InstallContext& ctx, unzFile zip, EntryJob* job);

// All steps of the current entry on this thread: BeginEntry, PrepareEntry, CopyEntryData and
// RetireEntry; the result as RetireEntry gives it.
EntryResult ExtractCurrentEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_ENTRY_H_
