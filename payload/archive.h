// The package archives inside an installer file, presented to minizip as files of their own through
// a table of file functions that map the library's positions onto the archive's byte range (its
// window).
#ifndef QUARIX_PAYLOAD_ARCHIVE_H_
#define QUARIX_PAYLOAD_ARCHIVE_H_

#include <cstdint>
#include <cstdio>

#include "core/install_context.h"
#include "core/layout.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "unzip.h"

namespace quarix {

// Locates the segment of package `index` in `file`. Package 0 is found at the first occurrence of
// its marker text; every later package is searched after the archive of the package before it, so
// that marker bytes inside an earlier archive are never taken for a segment, and a two-digit index
// ("...ZIP11") cannot match an earlier package's segment ("...ZIP1" with 131 entries reads
// "...ZIP1131-"). Sets *archiveStart (the file position after the segment head) and *head. False
// when a marker is missing.
bool LocatePackageSegment(platform::File& file, int index, int64_t* archiveStart,
                          SegmentHead* head);

// Locates package `index` in ctx's exeFile: sets archiveEntryCount, archiveLength, archiveStart,
// resets filesDone, positions exeFile at archiveStart and returns 1. When the marker is missing it
// shows "Could not find ZIP header in executable." and returns 0: the installer must then end with
// exit code 2.
int OpenPackageArchive(InstallContext& ctx, int index);

// Fills `functions` (minizip's 64-bit table, zlib_filefunc64_def) so that the library reads the
// byte range [start, start + length) of `file` as a file of its own: every position it sees counts
// from the archive's first byte, and the end is the window's end. Positions and sizes are 64-bit
// throughout: archives, and installers, may pass 4 GiB. The table's opaque value owns the
// read-ahead state of one open archive; its close function releases it.
void FillArchiveFileFunctions(zlib_filefunc64_def* functions, platform::File* file, uint64_t start,
                              uint64_t length);

// Opens the window [start, start + length) of `file` with unzOpen2_64; null when minizip cannot
// open it. The caller closes it with unzClose; `file` stays open and must outlive it.
unzFile OpenArchiveWindow(platform::File* file, uint64_t start, uint64_t length);

// Reads up to `size` bytes at `position` (as the library's file functions count it: from the
// archive's first byte) of the archive that `zip` was opened on by OpenArchiveWindow, straight
// from its window rather than through the library's copy. The count read: short at the window's
// end or on a read error; 0 for a handle not opened here. The library's own reading position
// means nothing afterwards: it positions itself before every read anyway.
size_t ReadArchiveBytes(unzFile zip, uint64_t position, void* buffer, size_t size);

// The same straight from the installer file with File::ReadAt, for any thread while the archive is
// open (the walking thread meanwhile reads through the library and ReadArchiveBytes): no
// read-ahead, no state of the archive's reader. *cause (when not null): NO_ERROR when the read
// came short at the end of the window or of the file, else the read's code.
size_t ReadArchiveShared(unzFile zip, uint64_t position, void* buffer, size_t size,
                         platform::ApiRet* cause = nullptr);

// Why the last read of the archive that came short did (through the library or ReadArchiveBytes):
// NO_ERROR when the bytes asked for lie past the end of the archive window or of the file (a
// damaged or cut package), else the code of the read error (ERROR_NOT_READY...).
// ERROR_INVALID_FUNCTION when none came short, or for a handle not opened here.
platform::ApiRet ArchiveShortReadCause(unzFile zip);

// The current package's window in state.exeFile (after OpenPackageArchive).
unzFile OpenPackageZip(InstallState& state);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ARCHIVE_H_
