/*
 * Implements File, the owning handle, over a FileStream, with HostStream as the stream over a C
 * runtime FILE*. Each File call forwards to its stream when one is held. HostStream clears errno
 * before a C runtime call so that Failure maps only that call's errno, and falls back to a given
 * code when the call set none. ReadAll and LineReader read through File::Read.
 */
#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The failure a C runtime call left in errno; one without errno still failed.
ApiRet Failure(ApiRet withoutErrno) { return errno != 0 ? FromErrno(errno) : withoutErrno; }

// A file of the host through the C runtime's stream, which does the buffering.
class HostStream final : public FileStream {
 public:
  explicit HostStream(FILE* stream) : stream_(stream) {}
  ~HostStream() override {
    if (stream_ != nullptr) std::fclose(stream_);
  }

  ApiRet Read(void* buffer, size_t size, size_t* got) override {
    // Cleared so that an errno left by an earlier call is not reported for this one.
    errno = 0;
    *got = std::fread(buffer, 1, size, stream_);
    // A short count with no stream error is the end of the file, reported as NO_ERROR with *got
    // below size.
    if (*got == size || std::ferror(stream_) == 0) return NO_ERROR;
    return Failure(ERROR_READ_FAULT);
  }

  ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Reads through the descriptor, bypassing the FILE buffer and leaving the stream's position
    // alone.
    const int fd = fileno(stream_);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    return ReadHostAt(fd, offset, buffer, size, got);
  }

  ApiRet Write(const void* data, size_t size) override {
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) == size && std::ferror(stream_) == 0) return NO_ERROR;
    return Failure(ERROR_WRITE_FAULT);
  }

  ApiRet Flush() override {
    errno = 0;
    return std::fflush(stream_) == 0 ? NO_ERROR : Failure(ERROR_WRITE_FAULT);
  }

  ApiRet Seek(uint64_t offset) override {
    errno = 0;
    return fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0
               ? NO_ERROR
               : Failure(ERROR_INVALID_PARAMETER);
  }

  ApiRet Tell(uint64_t* offset) override {
    errno = 0;
    const off_t at = ftello(stream_);
    if (at < 0) return Failure(ERROR_INVALID_HANDLE);
    *offset = static_cast<uint64_t>(at);
    return NO_ERROR;
  }

  ApiRet Size(uint64_t* size) override {
    struct stat st;
    const int fd = fileno(stream_);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (fstat(fd, &st) != 0) return FromErrno(errno);
    *size = static_cast<uint64_t>(st.st_size);
    return NO_ERROR;
  }

  ApiRet SetTimes(time_t accessTime, time_t modificationTime) override {
    const struct timespec times[2] = {{accessTime, 0}, {modificationTime, 0}};
    return futimens(fileno(stream_), times) == 0 ? NO_ERROR : FromErrno(errno);
  }

  ApiRet Truncate() override {
    // Whatever a failed flush leaves behind is discarded with the rest.
    std::fflush(stream_);
    // Clears the stream's error and end flags so that a stream whose write failed can be written
    // again.
    std::clearerr(stream_);
    errno = 0;
    // ftruncate empties the file on disk; the seek to 0 then resets the stream's position, which
    // truncation alone does not move.
    if (ftruncate(fileno(stream_), 0) != 0 || std::fseek(stream_, 0, SEEK_SET) != 0) {
      return Failure(ERROR_WRITE_FAULT);
    }
    return NO_ERROR;
  }

  ApiRet SetBuffer(char* buffer, size_t size) override {
    const int mode = size == 0 ? _IONBF : _IOFBF;
    return std::setvbuf(stream_, buffer, mode, size) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
  }

  ApiRet Close() override {
    // stream_ is cleared before fclose so that the destructor, which runs when File::Close drops
    // this object, does not close the FILE a second time.
    FILE* stream = stream_;
    stream_ = nullptr;
    errno = 0;
    if (std::fclose(stream) == 0) return NO_ERROR;
    // A stream whose flush failed reports the write's errno.
    return Failure(ERROR_WRITE_FAULT);
  }

 private:
  FILE* stream_;
};

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The current file is closed first and its result is dropped; call Close() before assigning to
    // see it.
    Close();
    stream_ = std::move(other.stream_);
  }
  return *this;
}

File::~File() { Close(); }

ApiRet File::Read(void* buffer, size_t size, size_t* got) {
  *got = 0;
  return stream_ ? stream_->Read(buffer, size, got) : ERROR_INVALID_HANDLE;
}

ApiRet File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) const {
  *got = 0;
  return stream_ ? stream_->ReadAt(offset, buffer, size, got) : ERROR_INVALID_HANDLE;
}

ApiRet File::Write(const void* data, size_t size) {
  return stream_ ? stream_->Write(data, size) : ERROR_INVALID_HANDLE;
}

ApiRet File::Flush() { return stream_ ? stream_->Flush() : ERROR_INVALID_HANDLE; }

ApiRet File::Seek(uint64_t offset) {
  return stream_ ? stream_->Seek(offset) : ERROR_INVALID_HANDLE;
}

ApiRet File::Tell(uint64_t* offset) {
  return stream_ ? stream_->Tell(offset) : ERROR_INVALID_HANDLE;
}

ApiRet File::Size(uint64_t* size) const {
  return stream_ ? stream_->Size(size) : ERROR_INVALID_HANDLE;
}

ApiRet File::SetBuffer(char* buffer, size_t size) {
  return stream_ ? stream_->SetBuffer(buffer, size) : ERROR_INVALID_HANDLE;
}

ApiRet File::ReadAll(std::string* text) {
  // Straight into the text: no buffer on the stack, which is small on worker threads.
  constexpr size_t kPiece = 64 * 1024;
  // Each round grows the text by a 64 KiB piece, reads into it and shrinks it back to what
  // arrived. A 102400-byte file gives 65536 and then 36864 bytes, and the short second read ends
  // the loop. A file of exactly 65536 bytes needs a second read that returns 0.
  for (;;) {
    const size_t before = text->size();
    text->resize(before + kPiece);
    size_t got = 0;
    const ApiRet rc = Read(text->data() + before, kPiece, &got);
    text->resize(before + got);
    if (rc != NO_ERROR) return rc;
    if (got < kPiece) return NO_ERROR;
  }
}

ApiRet File::Close() {
  if (!stream_) return NO_ERROR;
  // Moved into a local first, so stream_ is empty and the stream is destroyed whatever Close
  // returns.
  const std::unique_ptr<FileStream> stream = std::move(stream_);
  return stream->Close();
}

ApiRet File::CloseWithTimes(time_t accessTime, time_t modificationTime) {
  if (!stream_) return NO_ERROR;
  if (const ApiRet rc = stream_->Flush(); rc != NO_ERROR) {
    // The stream forgets a failed flush; the close that follows would not report it again.
    Close();
    return rc;
  }
  // The times are set after the flush, so no buffered write reaches the file later and changes the
  // modification time; SetTimes' result is ignored.
  stream_->SetTimes(accessTime, modificationTime);
  return Close();
}

ApiRet File::Rewind() { return stream_ ? stream_->Truncate() : ERROR_INVALID_HANDLE; }

LineReader::LineReader(File& file) : file_(file), buffer_(new char[kBufferSize]) {}

bool LineReader::Fill() {
  if (atEnd_ || error_ != NO_ERROR) return false;
  size_t got = 0;
  error_ = file_.Read(buffer_.get(), kBufferSize, &got);
  begin_ = 0;
  end_ = got;
  // A read that returns bytes together with a failure keeps error_ and hands the bytes out first;
  // the next Fill then stops at the check above.
  if (got == 0 && error_ == NO_ERROR) atEnd_ = true;
  return got > 0;
}

bool LineReader::ReadLine(char* line, size_t size) {
  if (size == 0) return false;
  size_t length = 0;
  // Stops one byte short of size to leave room for the terminating 0. With size 5 and input
  // "abcdefg\n", "abcd" is taken and "efg\n" is left for the next call.
  while (length + 1 < size) {
    if (begin_ == end_ && !Fill()) break;
    const size_t room = size - 1 - length;
    const size_t available = end_ - begin_;
    const size_t take = available < room ? available : room;
    const char* from = buffer_.get() + begin_;
    const void* newline = std::memchr(from, '\n', take);
    const size_t n = newline != nullptr ? static_cast<const char*>(newline) - from + 1 : take;
    std::memcpy(line + length, from, n);
    begin_ += n;
    length += n;
    if (newline != nullptr) break;
  }
  line[length] = '\0';
  // On a failure the bytes read before it are still in line, but the call reports false.
  if (error_ != NO_ERROR) return false;
  return length > 0;
}

int LineReader::ReadChar() {
  if (begin_ == end_ && !Fill()) return EOF;
  // Cast through unsigned char so that a byte of 0xFF comes out as 255, never equal to EOF.
  return static_cast<unsigned char>(buffer_[begin_++]);
}

ApiRet OpenHostFile(const std::string& hostPath, const char* mode, File* file) {
  FILE* stream = std::fopen(hostPath.c_str(), mode);
  if (stream == nullptr) return FromErrno(errno);
  *file = AdoptHostStream(stream);
  return NO_ERROR;
}

ApiRet ReadHostAt(int fd, uint64_t offset, void* buffer, size_t size, size_t* got) {
  *got = 0;
  // Loops because pread may return fewer bytes than asked for; a return of 0 is the end of the
  // file and leaves *got short with NO_ERROR.
  while (*got < size) {
    const ssize_t n = pread(fd, static_cast<char*>(buffer) + *got, size - *got,
                            static_cast<off_t>(offset + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno);
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return NO_ERROR;
}

File AdoptHostStream(FILE* stream) {
  if (stream == nullptr) return File();
  return File(std::make_unique<HostStream>(stream));
}

}  // namespace platform
