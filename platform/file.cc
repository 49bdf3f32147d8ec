#include "platform/file.h"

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

ApiRet File::Write(const void* data, size_t size) {
  if (stream_ == nullptr) return ERROR_INVALID_HANDLE;
  errno = 0;
  if (std::fwrite(data, 1, size, stream_) == size && std::ferror(stream_) == 0) return NO_ERROR;
  return errno != 0 ? FromErrno(errno) : ERROR_WRITE_FAULT;
}

FILE* File::release() {
  FILE* stream = stream_;
  stream_ = nullptr;
  return stream;
}

}  // namespace platform
