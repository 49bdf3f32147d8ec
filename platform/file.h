// An open file of the machine: a FileStream (one operation of the file per call) owned by a File
// (the handle callers keep, closing itself). Env::OpenFile hands out a File; a test's EnvWrapper
// may wrap the stream it gets in one of its own to fail a chosen call (testing/faulty_files.h).
//
// Every call reports an OS/2 return code. The machine's streams buffer as the C runtime does, so a
// call is made per buffer, never per byte: callers read and write whole buffers, and LineReader
// takes lines out of 4 KiB reads. Reading code may let the destructor close a file; writing code
// calls Close() and checks its result, because the last buffered bytes reach the disk only there.
#ifndef QUARIX_PLATFORM_FILE_H_
#define QUARIX_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/errors.h"

namespace platform {

// One open file. A stream is used by one thread at a time, except ReadAt and Size, which several
// threads may call at once while nobody reads, writes or moves the stream.
class FileStream {
 public:
  virtual ~FileStream() = default;

  // Reads up to size bytes at the position into buffer; *got receives the count, short only at the
  // end of the file or on a failure. NO_ERROR also at the end; the failure's code otherwise.
  virtual ApiRet Read(void* buffer, size_t size, size_t* got) = 0;
  // Reads up to size bytes at offset without moving the position or using the stream's buffer;
  // *got as for Read.
  virtual ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) = 0;
  // Writes size bytes at the position (at the end for a file opened to append); they may stay in
  // the buffer until Flush or Close. A stream whose write failed stays failed.
  virtual ApiRet Write(const void* data, size_t size) = 0;
  // Writes the buffered bytes: NO_ERROR, ERROR_DISK_FULL...
  virtual ApiRet Flush() = 0;
  // Moves the position to offset bytes from the start.
  virtual ApiRet Seek(uint64_t offset) = 0;
  virtual ApiRet Tell(uint64_t* offset) = 0;
  // The size in bytes of the file on the disk (buffered bytes not counted).
  virtual ApiRet Size(uint64_t* size) = 0;
  // Sets the access and modification times of the open file.
  virtual ApiRet SetTimes(time_t accessTime, time_t modificationTime) = 0;
  // Discards everything written so far, buffered or not: the file is emptied, the position is 0
  // and a failed state is cleared. On failure the file's content is unknown.
  virtual ApiRet Truncate() = 0;
  // Before the first read or write: buffers through `buffer` of `size` bytes (owned by the caller,
  // live until Close), through one of the stream's own when buffer is null, or not at all when
  // size is 0.
  virtual ApiRet SetBuffer(char* buffer, size_t size) = 0;
  // Writes the buffered bytes and closes; called once, last. NO_ERROR, or the failure of the last
  // write (the file is closed all the same).
  virtual ApiRet Close() = 0;
};

class File {
 public:
  File() = default;
  explicit File(std::unique_ptr<FileStream> stream) : stream_(std::move(stream)) {}
  File(File&& other) noexcept = default;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the file; a failure there is lost (call Close() to see it).
  ~File();

  explicit operator bool() const { return stream_ != nullptr; }
  // Gives up ownership without closing.
  std::unique_ptr<FileStream> release() { return std::move(stream_); }

  // FileStream's calls; ERROR_INVALID_HANDLE when nothing is open.
  [[nodiscard]] ApiRet Read(void* buffer, size_t size, size_t* got);
  [[nodiscard]] ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) const;
  [[nodiscard]] ApiRet Write(const void* data, size_t size);
  [[nodiscard]] ApiRet Flush();
  [[nodiscard]] ApiRet Seek(uint64_t offset);
  [[nodiscard]] ApiRet Tell(uint64_t* offset);
  [[nodiscard]] ApiRet Size(uint64_t* size) const;
  ApiRet SetBuffer(char* buffer, size_t size);

  // Appends the rest of the file to *text, read in large pieces. NO_ERROR, or the read's failure
  // (*text then holds what came before it).
  [[nodiscard]] ApiRet ReadAll(std::string* text);

  // Closes the file. NO_ERROR; ERROR_DISK_FULL or another code when buffered data could not be
  // written (the file is closed all the same); NO_ERROR when nothing is open.
  ApiRet Close();
  // Close() for a file just written that also gets its access and modification times: when the
  // buffered data has been written, the times are set on the open file (saving a second lookup of
  // its path; whether they could be set is not reported), then the file is closed. The result is
  // Close()'s, or the failure of writing the buffered data.
  ApiRet CloseWithTimes(time_t accessTime, time_t modificationTime);
  // Discards everything written so far, buffered or not: the file is emptied and positioned at its
  // start, its failed state cleared, so that it can be written again from the beginning. NO_ERROR,
  // or the code of the failure (the file's content is then unknown).
  ApiRet Rewind();

 private:
  std::unique_ptr<FileStream> stream_;
};

// Reads a File by lines as the C runtime's fgets does, through a buffer of its own on the heap (one
// read of the file per 4 KiB, not per line; worker threads have small stacks). The file must
// outlive the reader and is not used otherwise while the reader is.
class LineReader {
 public:
  explicit LineReader(File& file);
  // Reads up to size - 1 bytes, through the first '\n' (kept), and ends them with a 0. False at the
  // end of the file when nothing was read, and on a read failure (see error()).
  bool ReadLine(char* line, size_t size);
  // The next byte (0..255), or EOF at the end or on a failure.
  int ReadChar();
  // Whether a read ran into the end of the file (feof).
  bool AtEnd() const { return atEnd_; }
  // NO_ERROR, or the code of the read that failed.
  ApiRet error() const { return error_; }

 private:
  bool Fill();

  static constexpr size_t kBufferSize = 4096;
  File& file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
  ApiRet error_ = NO_ERROR;
};

// A file of the host system outside any machine (the tools' own inputs and outputs, test
// fixtures), opened with the C runtime's modes. ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED...
ApiRet OpenHostFile(const std::string& hostPath, const char* mode, File* file);
// Takes over a stream of the C runtime (a temporary file): the File closes it. Null gives an empty
// File.
File AdoptHostStream(FILE* stream);
// FileStream::ReadAt for the streams over a host file descriptor: reads until `size` bytes, the end
// of the file or a failure (interrupted reads are taken up again), without moving the position.
ApiRet ReadHostAt(int fd, uint64_t offset, void* buffer, size_t size, size_t* got);

}  // namespace platform

#endif  // QUARIX_PLATFORM_FILE_H_
