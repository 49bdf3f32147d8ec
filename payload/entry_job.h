// One entry of a package on its way to the disk: what the extraction engine prepared for it in
// archive order (payload/extract_entry.h), and what the copy of its data did.
//
// Threads: made and prepared on the thread that walks the archive; its data may then be copied on
// a worker thread (EntryWorkers hands it over and back under a lock); it is retired, or
// abandoned, on the walking thread again. Never two threads at once.
#ifndef QUARIX_PAYLOAD_ENTRY_JOB_H_
#define QUARIX_PAYLOAD_ENTRY_JOB_H_

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "payload/entry_result.h"
#include "payload/file_keeper.h"
#include "payload/zip_entry.h"
#include "platform/file.h"

namespace quarix {

// How an entry's data reaches its file.
enum class EntryWay {
  kNone,     // nothing to copy: a directory entry, a skipped one, or one that failed before
  kWhole,    // taken in one piece (payload/whole_entry.h)
  kRaw,      // streamed from its raw data (payload/raw_stream.h)
  kLibrary,  // streamed by the archive library, on the walking thread
};

// What came out of an entry's data.
struct Copied {
  uint32_t crc = 0;
  uint64_t size = 0;
  platform::ApiRet writeError = platform::NO_ERROR;
};

struct EntryJob {
  ArchiveEntry entry;
  std::string target;  // the mapped name
  // The file it writes, as its full path in capitals (names are found without regard to case):
  // what tells two entries of one file apart from two files. Empty for an entry without a file.
  std::string fileKey;
  uint64_t dataStart = 0;      // where the data begins in the archive
  uint64_t centralOffset = 0;  // where the library finds the entry's record again
  time_t entryTime = 0;        // the entry's date as calendar time
  EntryWay way = EntryWay::kNone;
  bool ask = false;  // the overwrite question is to be asked before it goes on
  // The compressed bytes of a small entry taken whole, read in archive order (null: read when
  // copied).
  std::unique_ptr<char[]> prefetched;

  Replacement replacement;
  platform::File out;          // the new file, open until its copy closes it
  bool written = false;        // opened and recorded: a failure takes it away again
  bool libraryOpened = false;  // the library's stream of the entry is open
  bool copyPending = false;    // the data is still to be copied (CopyEntryData)
  bool undecided = false;      // the fast way left it undecided: the library copies it again
  Copied copied;
  EntryResult result = EntryResult::kOk;
  // Why it failed, said when it retires (empty: nothing to say, or said already).
  std::string failure;
};

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_JOB_H_
