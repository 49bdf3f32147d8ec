// Keeping the files an installation replaces, and putting them back.
//
// Before the extraction engine writes a file where one exists already, the keeper moves the
// existing one aside into the keep folder of its drive (core/kept_path.h) by a rename, so keeping
// costs no copy and no space, after writing its "<FileKept>" record: a run killed at any instant
// leaves every original either in place or under its kept name, with a record that says which.
// The new data is then written beside the kept original (RUNID.N.NEW) and takes the file's place
// only when it is whole and its CRC checked, so a file that fails never stands under the real name.
// A file that is already exactly what the entry would write (size, date, CRC, not read-only) is
// left as it stands and needs no copy at all.
//
// Threads: the install-run thread (the keeper uses keepRunId, keptCount and keepFolderSeen of ctx's
// install state, its install log and its Env); RestoreKept on any one thread at a time.
#ifndef QUARIX_PAYLOAD_FILE_KEEPER_H_
#define QUARIX_PAYLOAD_FILE_KEEPER_H_

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/env.h"
#include "platform/errors.h"

namespace quarix {

class InstallContext;

// Writes "<Keeping>,RUNID" for the section just opened (a run id of the time, the process and a
// count, unique on the machine) and starts the count of kept files. False when the record could not
// be written: the log is failed then, so no "<FileKept>" record can be written either and nothing
// is replaced.
bool BeginKeeping(InstallContext& ctx);

// Whether a file that stands where an entry goes is kept (moved away, to be put back) rather than
// overwritten: there is a log section of this run to name it, and the run is not a single file's.
bool KeepsReplacedFiles(const InstallContext& ctx);

// The file an entry is about to write, and what the keeper did with what stood there.
struct Replacement {
  std::string target;    // the path as the engine writes it (relative to the base directory, or
                         // absolute)
  std::string recorded;  // the full path as the install log records it
  std::string kept;      // where the original now is; empty when nothing was kept
  std::string newData;   // where the new data goes: beside the kept original, or target itself
  // Where the new data is put, and the original put back: target with its last name spelt as the
  // original's is stored (names are found without regard to case, and a file keeps its name's
  // case when it is replaced).
  std::string placed;
  // recorded, spelt the same way: the path of the "<FileKept>" record.
  std::string keptRecorded;
};

enum class KeepResult {
  kNothingThere,  // no file there (or not keeping: no log section, a single file): write target
  kIdentical,     // the file there is already the entry's: write nothing
  kKept,          // the original is kept: write newData, then PlaceNewData
  kFailed,        // the original could not be kept (or its record not written): write nothing;
                  // *error says why, the original stays where it is
};

// Before the data of an entry (CRC-32 `crc`, `size` bytes, dated `date`) is written to
// r->target: see above. Fills r->kept and r->newData.
KeepResult KeepBeforeReplacing(InstallContext& ctx, Replacement* r, uint32_t crc, uint64_t size,
                               time_t date, platform::ApiRet* error);

// After the new data of a kept file was written whole and checked: moves it into the target's
// place (which the kept original freed). NO_ERROR, or the code of the move.
platform::ApiRet PlaceNewData(InstallContext& ctx, const Replacement& r);

// After the new file of a kept original failed: deletes the new data and moves the original back,
// then records "<FilePutBack>". NO_ERROR, or the code of the move back (the original then stays
// kept, and the run's roll-back or the uninstaller puts it back).
platform::ApiRet PutBackOriginal(InstallContext& ctx, const Replacement& r);

enum class RestoreResult {
  kRestored,      // the original is back under its path
  kNothingKept,   // no kept file of that name: it was never moved aside, or was put back already
  kChangedSince,  // the file there is no longer what the installation wrote: both stay
  kFailed,        // the move back failed: *error says why; the original stays kept
};

// What undoing a "<FileKept>" record needs from it.
struct KeptRecord {
  std::string original;  // full path
  std::string name;      // the kept file's name in the keep folder
  uint32_t crc = 0;      // of the file the installation wrote
  uint64_t size = 0;
};

// Puts the original of `record` back: over the file the installation wrote, which is checked first
// (size and CRC) when `checkInstalled` is set; a missing file is simply replaced. New data left by
// a run that broke off is deleted, and the keep folder too once empty. Used by the roll-back of an
// aborted run (which does not check: the run's own files may be cut short) and by the uninstaller.
RestoreResult RestoreKept(platform::Env& os, const KeptRecord& record, bool checkInstalled,
                          platform::ApiRet* error);

// The CRC-32 and size of a file, read through the platform layer. False when it cannot be read.
bool FileCrc(platform::Env& os, const std::string& path, uint32_t* crc, uint64_t* size);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_FILE_KEEPER_H_
