#include "payload/archive.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/install_state.h"
#include "core/markers.h"
#include "core/messages.h"
#include "payload/archive_reader.h"

namespace quarix {

namespace {

// One open archive: the installer file, its window, and the reader that reads it ahead.
struct Window {
  platform::File* file = nullptr;
  uint64_t start = 0;
  uint64_t length = 0;
  ArchiveReader reader;
};

// The windows of the archives open now, by the handle minizip gave for each, so that an entry's
// data can be read without the library's copy.
struct OpenWindows {
  std::mutex mutex;
  std::vector<std::pair<unzFile, Window*>> open;
};

OpenWindows& Windows() {
  static auto* windows = new OpenWindows;
  return *windows;
}

// The stream minizip passes back to every function is the Window.
voidpf ZCALLBACK ArchiveOpen(voidpf opaque, const void*, int) {
  auto* w = static_cast<Window*>(opaque);
  (void)w->file->Seek(w->start);
  w->reader.Open(w->file, static_cast<int64_t>(w->start), static_cast<int64_t>(w->length));
  return w;
}

uLong ZCALLBACK ArchiveRead(voidpf, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(static_cast<Window*>(stream)->reader.Read(buffer, size));
}

// The library never writes when it only reads an archive.
uLong ZCALLBACK ArchiveWrite(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* w = static_cast<Window*>(stream);
  const uint64_t at = w->start + static_cast<uint64_t>(w->reader.position());
  const size_t written =
      w->file->Seek(at) == platform::NO_ERROR && w->file->Write(buffer, size) == platform::NO_ERROR
          ? size
          : 0;
  w->reader.set_position(w->reader.position() + static_cast<int64_t>(written));
  return static_cast<uLong>(written);
}

ZPOS64_T ZCALLBACK ArchiveTell(voidpf, voidpf stream) {
  return static_cast<ZPOS64_T>(static_cast<Window*>(stream)->reader.position());
}

long ZCALLBACK ArchiveSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* w = static_cast<Window*>(stream);
  // Offsets relative to the current position or the end may be negative (two's complement). The
  // outcome of the positioning itself is not reported (a read there fails instead).
  const auto relative = static_cast<int64_t>(offset);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      w->reader.set_position(relative);
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      w->reader.set_position(w->reader.position() + relative);
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      w->reader.set_position(static_cast<int64_t>(w->length) + relative);
      return 0;
    default:
      return -1;
  }
}

// The installer file stays open; the window's state goes with the archive.
int ZCALLBACK ArchiveClose(voidpf, voidpf stream) {
  auto* w = static_cast<Window*>(stream);
  {
    OpenWindows& windows = Windows();
    std::lock_guard<std::mutex> lock(windows.mutex);
    std::erase_if(windows.open, [&](const auto& entry) { return entry.second == w; });
  }
  w->reader.Close();
  (void)w->file->Seek(w->start);
  delete w;
  return 0;
}

int ZCALLBACK ArchiveTestError(voidpf, voidpf stream) {
  return static_cast<Window*>(stream)->reader.failed() ? 1 : 0;
}

// The segment head after the marker text that ends at headStart.
SegmentHead ReadSegmentHead(platform::File& file, int64_t headStart) {
  char bytes[kSegmentHeadBytes];
  size_t got = 0;
  if (file.Seek(static_cast<uint64_t>(headStart)) == platform::NO_ERROR) {
    // A read that fails keeps what came before it, as a head cut short.
    (void)file.Read(bytes, sizeof bytes, &got);
  }
  return ParseSegmentHead(std::string_view(bytes, got));
}

}  // namespace

bool LocatePackageSegment(platform::File& file, int index, int64_t* archiveStart,
                          SegmentHead* head) {
  const std::string search = ArchiveMarker(index);
  // Each package's marker is searched after the archive of the package before it: marker bytes
  // inside an earlier archive (a stored copy of another installer, say) are data, not a segment.
  int64_t from = 0;
  if (index >= 1) {
    int64_t previousStart = 0;
    SegmentHead previous;
    if (!LocatePackageSegment(file, index - 1, &previousStart, &previous)) return false;
    from = previousStart + previous.archiveLength;
  }
  const int64_t pos = FindMarkerIn(file, search, from);
  if (pos < 0) return false;
  const int64_t headStart = pos + static_cast<int64_t>(search.size());
  *head = ReadSegmentHead(file, headStart);
  *archiveStart = headStart + static_cast<int64_t>(head->length);
  return true;
}

int OpenPackageArchive(InstallContext& ctx, int index) {
  InstallState& s = ctx.state;
  int64_t start = 0;
  SegmentHead head;
  if (!LocatePackageSegment(s.exeFile, index, &start, &head)) {
    ShowMessage(ctx, "Could not find ZIP header in executable.");
    return 0;
  }
  s.archiveEntryCount = head.entryCount;
  s.filesDone = 0;
  s.archiveLength = head.archiveLength;
  s.archiveStart = static_cast<uint64_t>(start);
  (void)s.exeFile.Seek(s.archiveStart);
  return 1;
}

void FillArchiveFileFunctions(zlib_filefunc64_def* functions, platform::File* file, uint64_t start,
                              uint64_t length) {
  auto* window = new (std::nothrow) Window;
  if (window != nullptr) {
    window->file = file;
    window->start = start;
    window->length = length;
  }
  functions->zopen64_file = ArchiveOpen;
  functions->zread_file = ArchiveRead;
  functions->zwrite_file = ArchiveWrite;
  functions->ztell64_file = ArchiveTell;
  functions->zseek64_file = ArchiveSeek;
  functions->zclose_file = ArchiveClose;
  functions->zerror_file = ArchiveTestError;
  functions->opaque = window;
}

unzFile OpenArchiveWindow(platform::File* file, uint64_t start, uint64_t length) {
  zlib_filefunc64_def functions;
  FillArchiveFileFunctions(&functions, file, start, length);
  std::unique_ptr<Window> window(static_cast<Window*>(functions.opaque));
  if (!window) return nullptr;
  // The file name is ignored by the open function.
  unzFile zip = unzOpen2_64("installer", &functions);
  // From here the archive's close function releases the window: minizip calls it on its own
  // failures too, once the open function has run (which always succeeds).
  Window* opened = window.release();
  if (zip != nullptr) {
    OpenWindows& windows = Windows();
    std::lock_guard<std::mutex> lock(windows.mutex);
    windows.open.emplace_back(zip, opened);
  }
  return zip;
}

namespace {

Window* WindowOf(unzFile zip) {
  OpenWindows& windows = Windows();
  std::lock_guard<std::mutex> lock(windows.mutex);
  for (const auto& [handle, w] : windows.open) {
    if (handle == zip) return w;
  }
  return nullptr;
}

}  // namespace

size_t ReadArchiveBytes(unzFile zip, uint64_t position, void* buffer, size_t size) {
  Window* window = WindowOf(zip);
  if (window == nullptr) return 0;
  // A position past the window reads nothing, and says so (ArchiveShortReadCause).
  window->reader.set_position(static_cast<int64_t>(std::min(position, window->length)));
  return window->reader.Read(buffer, size);
}

size_t ReadArchiveShared(unzFile zip, uint64_t position, void* buffer, size_t size,
                         platform::ApiRet* cause) {
  platform::ApiRet ignored = platform::NO_ERROR;
  platform::ApiRet& why = cause != nullptr ? *cause : ignored;
  why = platform::NO_ERROR;
  Window* window = WindowOf(zip);
  if (window == nullptr) {
    why = platform::ERROR_INVALID_FUNCTION;
    return 0;
  }
  if (position >= window->length) return 0;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, window->length - position));
  size_t got = 0;
  why = window->file->ReadAt(window->start + position, buffer, wanted, &got);
  return got;
}

platform::ApiRet ArchiveShortReadCause(unzFile zip) {
  Window* window = WindowOf(zip);
  return window == nullptr ? platform::ERROR_INVALID_FUNCTION : window->reader.lastShortRead();
}

unzFile OpenPackageZip(InstallState& state) {
  return OpenArchiveWindow(&state.exeFile, state.archiveStart, state.archiveLength);
}

}  // namespace quarix
