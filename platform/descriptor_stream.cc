/*
 * Writes through a buffer holding used_ bytes out of capacity_, chosen once by SetBuffer or the
 * first Write, and empties it with FlushBuffer, which goes through WriteAll. Read, Seek, Flush,
 * Close and the destructor flush first. A failed write is kept in failed_, so every later write
 * and flush returns it until Truncate clears it.
 */
#include "platform/descriptor_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// The C runtime's default for a file on a disk.
constexpr size_t kDefaultBuffer = 4096;

class DescriptorStream final : public FileStream {
 public:
  explicit DescriptorStream(int fd) : fd_(fd) {}
  // A flush failure is dropped here; Close is the call that reports it.
  ~DescriptorStream() override {
    if (fd_ >= 0) {
      (void)FlushBuffer();
      ::close(fd_);
    }
  }

  ApiRet Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (const ApiRet rc = FlushBuffer(); rc != NO_ERROR) return rc;
    // Loops until size bytes or end of file, retrying on EINTR; on an error the bytes already read
    // stay counted in *got.
    while (*got < size) {
      const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + *got, size - *got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FromErrno(errno);
      if (n == 0) break;
      *got += static_cast<size_t>(n);
    }
    return NO_ERROR;
  }

  ApiRet ReadAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    return ReadHostAt(fd_, offset, buffer, size, got);
  }

  ApiRet Write(const void* data, size_t size) override {
    if (failed_ != NO_ERROR) return failed_;
    if (size == 0) return NO_ERROR;
    const char* bytes = static_cast<const char*>(data);
    // Without a SetBuffer the first write takes a 4096-byte buffer; if that allocation fails
    // capacity_ stays 0 and every write goes straight to the descriptor.
    if (!bufferChosen_) {
      ownBuffer_.reset(new (std::nothrow) char[kDefaultBuffer]);
      buffer_ = ownBuffer_.get();
      capacity_ = buffer_ != nullptr ? kDefaultBuffer : 0;
      bufferChosen_ = true;
    }
    // With a 10-byte buffer, writing 3 then 15 bytes: the 3 fit; then 18 > 10 flushes them and, 15
    // not being below 10, the 15 are written directly.
    if (used_ + size <= capacity_) {
      std::memcpy(buffer_ + used_, bytes, size);
      used_ += size;
      return NO_ERROR;
    }
    if (const ApiRet rc = FlushBuffer(); rc != NO_ERROR) return rc;
    if (size < capacity_) {
      std::memcpy(buffer_, bytes, size);
      used_ = size;
      return NO_ERROR;
    }
    return WriteAll(bytes, size);
  }

  ApiRet Flush() override { return FlushBuffer(); }

  ApiRet Seek(uint64_t offset) override {
    if (const ApiRet rc = FlushBuffer(); rc != NO_ERROR) return rc;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 ? NO_ERROR : FromErrno(errno);
  }

  ApiRet Tell(uint64_t* offset) override {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return FromErrno(errno);
    *offset = static_cast<uint64_t>(at) + used_;
    return NO_ERROR;
  }

  ApiRet Size(uint64_t* size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return FromErrno(errno);
    *size = static_cast<uint64_t>(st.st_size);
    return NO_ERROR;
  }

  ApiRet SetTimes(time_t accessTime, time_t modificationTime) override {
    const struct timespec times[2] = {{accessTime, 0}, {modificationTime, 0}};
    return futimens(fd_, times) == 0 ? NO_ERROR : FromErrno(errno);
  }

  ApiRet Truncate() override {
    // Drops buffered bytes and clears a kept failure, the only call that does.
    used_ = 0;
    failed_ = NO_ERROR;
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) return FromErrno(errno);
    return NO_ERROR;
  }

  ApiRet SetBuffer(char* buffer, size_t size) override {
    if (bufferChosen_) return ERROR_INVALID_PARAMETER;  // after the first write, as setvbuf
    bufferChosen_ = true;
    // Size 0 leaves capacity_ at 0: the stream is unbuffered.
    if (size == 0) return NO_ERROR;
    if (buffer == nullptr) {
      ownBuffer_.reset(new (std::nothrow) char[size]);
      if (!ownBuffer_) return ERROR_NOT_ENOUGH_MEMORY;
      buffer = ownBuffer_.get();
    }
    buffer_ = buffer;
    capacity_ = size;
    return NO_ERROR;
  }

  ApiRet Close() override {
    const ApiRet flushed = FlushBuffer();
    const int fd = fd_;
    // fd_ is cleared before closing, so the destructor neither flushes nor closes again, even when
    // close fails.
    fd_ = -1;
    const ApiRet closed = ::close(fd) == 0 ? NO_ERROR : FromErrno(errno);
    return flushed != NO_ERROR ? flushed : closed;
  }

 private:
  ApiRet FlushBuffer() {
    if (failed_ != NO_ERROR) return failed_;
    if (used_ == 0) return NO_ERROR;
    const size_t size = used_;
    // used_ is cleared before the write, so bytes whose write failed are dropped, not written
    // again.
    used_ = 0;
    return WriteAll(buffer_, size);
  }

  // Writes every byte or fails the stream.
  ApiRet WriteAll(const char* bytes, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as a fault, since looping on it would never end.
      if (n <= 0) {
        failed_ = n < 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
        return failed_;
      }
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return NO_ERROR;
  }

  int fd_;
  char* buffer_ = nullptr;  // the caller's or ownBuffer_
  std::unique_ptr<char[]> ownBuffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  bool bufferChosen_ = false;
  ApiRet failed_ = NO_ERROR;
};

}  // namespace

File AdoptHostDescriptor(int fd) {
  if (fd < 0) return File();
  return File(std::make_unique<DescriptorStream>(fd));
}

}  // namespace platform
