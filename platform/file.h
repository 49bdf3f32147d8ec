// An open stream of the machine that closes itself: the owner of a FILE* opened through
// Env::OpenFile. Reading code may let the destructor close the stream; writing code calls Close()
// and checks its result, because the last buffered bytes reach the disk only there.
#ifndef QUARIX_PLATFORM_FILE_H_
#define QUARIX_PLATFORM_FILE_H_

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/errors.h"

namespace platform {

class File {
 public:
  File() = default;
  explicit File(FILE* stream) : stream_(stream) {}
  File(File&& other) noexcept : stream_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the stream; a failure there is lost (call Close() to see it).
  ~File();

  FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }

  // Writes size bytes to the stream. NO_ERROR, or the code of the failure (ERROR_DISK_FULL...);
  // a stream whose write failed stays failed.
  ApiRet Write(const void* data, size_t size);

  // Closes the stream. NO_ERROR; ERROR_DISK_FULL or another code when buffered data could not be
  // written (the stream is closed all the same); NO_ERROR when nothing is open.
  ApiRet Close();
  // Close() for a file just written that also gets its access and modification times: when the
  // buffered data has been written, the times are set on the open file (saving a second lookup of
  // its path; whether they could be set is not reported), then the file is closed. The result is
  // Close()'s.
  ApiRet CloseWithTimes(time_t accessTime, time_t modificationTime);
  // Discards everything written so far, buffered or not: the file is emptied and the stream is
  // positioned at its start, its error state cleared, so that the file can be written again from
  // the beginning. NO_ERROR, or the code of the failure (the file's content is then unknown).
  ApiRet Rewind();
  // Gives up ownership without closing.
  FILE* release();

 private:
  FILE* stream_ = nullptr;
};

// Reads up to size bytes at offset of a stream opened on a file (not one in memory), without
// moving the stream's position or using its buffer: several threads may read one stream at once.
// The count read: short at the end of the file, 0 after a read error.
size_t ReadFileAt(FILE* stream, uint64_t offset, void* buffer, size_t size);

// The size in bytes of the file a stream is open on; false when it cannot be asked.
bool FileSize(FILE* stream, uint64_t* size);

}  // namespace platform

#endif  // QUARIX_PLATFORM_FILE_H_
