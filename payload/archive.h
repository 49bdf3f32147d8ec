// The package archives inside the installer's own executable, presented to minizip as files
// of their own through a table of file functions.
#ifndef QUARIX_PAYLOAD_ARCHIVE_H_
#define QUARIX_PAYLOAD_ARCHIVE_H_

#include "ioapi.h"

namespace quarix {

// Locates the segment of package `index`, sets archiveEntryCount, archiveLength and
// archiveStart, resets filesDone, positions exeFile at archiveStart and returns 1. When the
// marker is missing it shows "Could not find ZIP header in executable." and exits with 2.
int OpenPackageArchive(int index);

// The file functions that map minizip's positions onto the current archive window.
// Filled anew before each unzOpen2.
zlib_filefunc_def& ArchiveFileFunctions();
void FillArchiveFileFunctions();

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ARCHIVE_H_
