// A FileStream over a host file descriptor with a buffer of its own, for a new file written once
// from start to end (the files an installation creates): the C runtime's stream costs an
// allocation, a lock and the process-wide list of streams on every open and close, which adds up
// over tens of thousands of small files opened on one thread and closed on another.
//
// Behaves as the C runtime's stream does where callers can tell (platform/file.h): writes are
// buffered (4 KiB unless SetBuffer says otherwise), and Close writes what is buffered and reports
// that write's failure or the close's own. Stricter in one point: a write that failed leaves the
// stream failed until Truncate, so every later write, flush and the close report that failure
// again, where the C runtime's close may report success after a flush that failed.
//
// Threads: one at a time, as any FileStream.
#ifndef QUARIX_PLATFORM_DESCRIPTOR_STREAM_H_
#define QUARIX_PLATFORM_DESCRIPTOR_STREAM_H_

#include "platform/file.h"

namespace platform {

// Takes ownership of `fd` (open for writing, at its start); an empty File when fd is negative.
File AdoptHostDescriptor(int fd);

}  // namespace platform

#endif  // QUARIX_PLATFORM_DESCRIPTOR_STREAM_H_
