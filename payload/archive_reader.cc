#include "payload/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quarix {

void ArchiveReader::Open(platform::File* file, int64_t base, int64_t length) {
  file_ = file;
  base_ = base;
  length_ = length;
  position_ = 0;
  lastShortRead_ = platform::ERROR_INVALID_FUNCTION;
  failure_ = platform::NO_ERROR;
  for (Window& w : windows_) {
    w.start = -1;
    w.size = 0;
  }
}

void ArchiveReader::Close() {
  for (Window& w : windows_) {
    w.data.reset();
    w.start = -1;
    w.size = 0;
  }
  file_ = nullptr;
  position_ = 0;  // the stream stands at the archive's start again
}

ArchiveReader::Window* ArchiveReader::Holding(int64_t at) {
  for (Window& w : windows_) {
    if (w.start >= 0 && at >= w.start && at < w.start + static_cast<int64_t>(w.size)) return &w;
  }
  return nullptr;
}

ArchiveReader::Window* ArchiveReader::WindowAt(int64_t at) {
  if (Window* w = Holding(at)) {
    w->lastUse = ++clock_;
    return w;
  }
  // Reading on where a window ends continues that stream in the same window, so the data of a long
  // entry never pushes the central directory out; anything else replaces the window used least
  // recently.
  Window* chosen = windows_[0].lastUse <= windows_[1].lastUse ? &windows_[0] : &windows_[1];
  for (Window& w : windows_) {
    if (w.start >= 0 && at == w.start + static_cast<int64_t>(w.size)) chosen = &w;
  }
  Window& victim = *chosen;
  if (!victim.data) victim.data.reset(new (std::nothrow) char[kReadAheadSize]);
  if (!victim.data) return nullptr;
  victim.start = -1;
  // A read that fails midway still gives the bytes before the failure.
  if (const platform::ApiRet rc =
          file_->ReadAt(static_cast<uint64_t>(at), victim.data.get(), kReadAheadSize, &victim.size);
      rc != platform::NO_ERROR) {
    failure_ = rc;
  }
  if (victim.size == 0) return nullptr;
  victim.start = at;
  victim.lastUse = ++clock_;
  return &victim;
}

size_t ArchiveReader::Read(void* buffer, size_t size) {
  if (file_ == nullptr) return 0;
  char* out = static_cast<char*>(buffer);
  if (position_ < 0 || position_ >= length_) {
    if (size > 0) lastShortRead_ = platform::NO_ERROR;
    return 0;
  }
  const size_t wanted = size;
  size = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), length_ - position_));
  failure_ = platform::NO_ERROR;
  size_t done = 0;
  while (done < size) {
    const int64_t at = base_ + position_;
    // A piece of a window's size or more that no window holds goes straight into the caller's
    // buffer: copying it through a window would only add a copy.
    if (size - done >= kReadAheadSize && Holding(at) == nullptr) {
      const size_t piece = size - done;
      size_t n = 0;
      if (const platform::ApiRet rc =
              file_->ReadAt(static_cast<uint64_t>(at), out + done, piece, &n);
          rc != platform::NO_ERROR) {
        failure_ = rc;
      }
      done += n;
      position_ += static_cast<int64_t>(n);
      if (n < piece) break;  // the end of the file, or a read error
      continue;
    }
    Window* w = WindowAt(at);
    if (w == nullptr) break;
    const size_t offset = static_cast<size_t>(at - w->start);
    const size_t n = std::min(size - done, w->size - offset);
    std::memcpy(out + done, w->data.get() + offset, n);
    done += n;
    position_ += static_cast<int64_t>(n);
  }
  // Running into the end of the file or of the window is no failure.
  if (done < wanted) lastShortRead_ = failure_;
  return done;
}

}  // namespace quarix
