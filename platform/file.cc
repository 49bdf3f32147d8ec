#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    stream_ = other.release();
  }
  return *this;
}

File::~File() { Close(); }

ApiRet File::Close() {
  if (stream_ == nullptr) return NO_ERROR;
  FILE* stream = stream_;
  stream_ = nullptr;
  errno = 0;
  if (std::fclose(stream) == 0) return NO_ERROR;
  // A stream whose flush failed reports the write's errno; one without errno still failed.
  return errno != 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
}

ApiRet File::CloseWithTimes(time_t accessTime, time_t modificationTime) {
  if (stream_ == nullptr) return NO_ERROR;
  errno = 0;
  if (std::fflush(stream_) != 0) {
    // The stream forgets a failed flush; the close that follows would not report it again.
    const int error = errno;
    Close();
    return error != 0 ? FromErrno(error) : ERROR_WRITE_FAULT;
  }
  const struct timespec times[2] = {{accessTime, 0}, {modificationTime, 0}};
  futimens(fileno(stream_), times);
  return Close();
}

ApiRet File::Write(const void* data, size_t size) {
  if (stream_ == nullptr) return ERROR_INVALID_HANDLE;
  errno = 0;
  if (std::fwrite(data, 1, size, stream_) == size && std::ferror(stream_) == 0) return NO_ERROR;
  return errno != 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
}

ApiRet File::Rewind() {
  if (stream_ == nullptr) return ERROR_INVALID_HANDLE;
  // Whatever a failed flush leaves behind is discarded with the rest.
  std::fflush(stream_);
  std::clearerr(stream_);
  errno = 0;
  if (ftruncate(fileno(stream_), 0) != 0 || std::fseek(stream_, 0, SEEK_SET) != 0) {
    return errno != 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
  }
  return NO_ERROR;
}

FILE* File::release() {
  FILE* stream = stream_;
  stream_ = nullptr;
  return stream;
}

size_t ReadFileAt(FILE* stream, uint64_t offset, void* buffer, size_t size) {
  const int fd = stream == nullptr ? -1 : fileno(stream);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, static_cast<char*>(buffer) + done, size - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 0;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool FileSize(FILE* stream, uint64_t* size) {
  struct stat st;
  if (stream == nullptr || fileno(stream) < 0 || fstat(fileno(stream), &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace platform
