// Buffered reading of the archive window for the unzip library. The library reads an entry's data
// in 16 KiB pieces and jumps back to the central directory between entries; reading straight from
// the executable's stream would cost a positioning and a read call for every piece and every jump.
// Two read-ahead windows, one following the entries' data and one the central directory, turn that
// into one read per window.
//
// The file is read with File::ReadAt only: its stream position is neither used nor moved, so
// other threads may read the same file with ReadAt meanwhile. A reader itself is used by one thread
// at a time. Memory: two windows of kReadAheadSize while an archive is open.
#ifndef QUARIX_PAYLOAD_ARCHIVE_READER_H_
#define QUARIX_PAYLOAD_ARCHIVE_READER_H_

#include <cstdint>
#include <memory>

#include "platform/errors.h"
#include "platform/file.h"

namespace quarix {

inline constexpr size_t kReadAheadSize = 128 * 1024;

class ArchiveReader {
 public:
  // Starts reading `file`; positions count from `base` (the archive's first byte), and nothing
  // at or beyond `length` is read: the bytes after a package's archive belong to the next
  // package, not to it.
  void Open(platform::File* file, int64_t base, int64_t length);
  // Releases the windows; the position returns to 0.
  void Close();
  // Copies up to size bytes from the current position; returns the count (short at the end of the
  // archive, at the end of the file or on a read error). Pieces of kReadAheadSize or more that no
  // window holds are read straight into `buffer`. A short count is remembered: see lastShortRead.
  size_t Read(void* buffer, size_t size);

  // Why the last read that came short did: NO_ERROR when it reached the end of the archive or of
  // the file (the bytes asked for lie past the package), else the code of the read error.
  // ERROR_INVALID_FUNCTION when no read has come short since Open.
  platform::ApiRet lastShortRead() const { return lastShortRead_; }
  // Whether the file failed a read or a positioning during the last Read.
  bool failed() const { return failure_ != platform::NO_ERROR; }
  // The position relative to base.
  int64_t position() const { return position_; }
  void set_position(int64_t position) { position_ = position; }

 private:
  struct Window {
    std::unique_ptr<char[]> data;
    int64_t start = -1;  // file position of data[0]; -1 when empty
    size_t size = 0;
    uint64_t lastUse = 0;
  };
  // The window holding file position `at`, or null.
  Window* Holding(int64_t at);
  // The window holding file position `at`, filled when none does; null on a failed fill.
  Window* WindowAt(int64_t at);

  platform::File* file_ = nullptr;
  int64_t base_ = 0;
  int64_t length_ = 0;
  int64_t position_ = 0;
  uint64_t clock_ = 0;
  platform::ApiRet lastShortRead_ = platform::ERROR_INVALID_FUNCTION;
  platform::ApiRet failure_ = platform::NO_ERROR;
  Window windows_[2];
};

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ARCHIVE_READER_H_
