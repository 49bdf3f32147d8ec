#include "payload/archive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/install_state.h"
#include "core/markers.h"
#include "core/messages.h"
#include "payload/archive_reader.h"

namespace quarix {

namespace {

// Bytes after the marker that may hold the entry count, the length and the "~".
constexpr size_t kSegmentInfoBytes = 100;

// Decimal as the header grammar reads it: leading blanks, an optional sign,
// digits up to the first non-digit; no digits give 0.
long ParseDecimal(const std::string& field) {
  return std::strtol(field.c_str(), nullptr, 10);
}

// The library's positions count from the archive's first byte; the reader maps
// them onto the executable and reads ahead. The stream the library passes back
// is always exeFile.
ArchiveReader g_reader;

voidpf ZCALLBACK ArchiveOpen(voidpf, const char*, int) {
  InstallState& s = State();
  std::fseek(s.exeFile, static_cast<long>(s.archiveStart), SEEK_SET);
  g_reader.Open(s.exeFile, s.archiveStart);
  return s.exeFile;
}

uLong ZCALLBACK ArchiveRead(voidpf, voidpf, void* buffer, uLong size) {
  return static_cast<uLong>(g_reader.Read(buffer, size));
}

// The library never writes when it only reads an archive.
uLong ZCALLBACK ArchiveWrite(voidpf, voidpf stream, const void* buffer,
                             uLong size) {
  FILE* file = static_cast<FILE*>(stream);
  std::fseek(file,
             static_cast<long>(State().archiveStart + g_reader.position()),
             SEEK_SET);
  const size_t written = std::fwrite(buffer, 1, size, file);
  g_reader.set_position(g_reader.position() + static_cast<int64_t>(written));
  return static_cast<uLong>(written);
}

long ZCALLBACK ArchiveTell(voidpf, voidpf) {
  return static_cast<long>(g_reader.position());
}

long ZCALLBACK ArchiveSeek(voidpf, voidpf, uLong offset, int origin) {
  const InstallState& s = State();
  // The outcome of the positioning itself is not reported (a read there fails
  // instead).
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      g_reader.set_position(static_cast<int64_t>(offset));
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      g_reader.set_position(g_reader.position() + static_cast<long>(offset));
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      g_reader.set_position(static_cast<int64_t>(s.archiveLength) +
                            static_cast<long>(offset));
      return 0;
    default:
      return -1;
  }
}

int ZCALLBACK ArchiveClose(voidpf, voidpf stream) {
  // The executable stays open until the process ends.
  g_reader.Close();
  std::fseek(static_cast<FILE*>(stream),
             static_cast<long>(State().archiveStart), SEEK_SET);
  return 0;
}

int ZCALLBACK ArchiveTestError(voidpf, voidpf stream) {
  return std::ferror(static_cast<FILE*>(stream));
}

zlib_filefunc_def g_functions{};

// Reads the segment information that follows the marker text ending at
// infoStart and sets the archive window.
void ReadSegment(int64_t infoStart) {
  InstallState& s = State();
  std::fseek(s.exeFile, static_cast<long>(infoStart), SEEK_SET);
  char info[kSegmentInfoBytes];
  const size_t got = std::fread(info, 1, sizeof info, s.exeFile);

  // Entry count "-" length "~"; only the bytes actually read take part.
  size_t afterTerminator = 0;
  size_t fieldStart = 0;
  int field = 0;
  for (size_t i = 0; i < got; ++i) {
    if (info[i] != '-' && info[i] != '~') continue;
    const std::string text(info + fieldStart, i - fieldStart);
    if (field == 0) {
      s.archiveEntryCount = static_cast<uint32_t>(ParseDecimal(text));
      s.filesDone = 0;
    } else if (field == 1) {
      s.archiveLength = static_cast<uint32_t>(ParseDecimal(text));
    }
    ++field;
    fieldStart = i + 1;
    if (info[i] == '~') {
      afterTerminator = i + 1;
      break;
    }
  }
  s.archiveStart =
      static_cast<uint32_t>(infoStart + static_cast<int64_t>(afterTerminator));
}

// First occurrence of text in exeFile at or after `from`, or -1.
int64_t FindMarkerFrom(const std::string& text, int64_t from) {
  FILE* file = State().exeFile;
  constexpr size_t kChunk = 65536;
  std::string window;
  int64_t base = from;
  std::fseek(file, static_cast<long>(from), SEEK_SET);
  char chunk[kChunk];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got == 0) return -1;
    window.append(chunk, got);
    const size_t at = window.find(text);
    if (at != std::string::npos) return base + static_cast<int64_t>(at);
    // Keep the tail that may begin an occurrence continued in the next chunk.
    const size_t keep = std::min(window.size(), text.size() - 1);
    base += static_cast<int64_t>(window.size() - keep);
    window.erase(0, window.size() - keep);
  }
}

// Position of package `index`'s marker text, or -1. Indexes of one digit take
// the first occurrence in the file. A two-digit index can also match an earlier
// package whose one digit and entry count begin with the same characters
// (package 1 with 131 entries reads
// "...ZIP1131-"), so packages 10 to 19 are searched from the end of the package
// before them: the packages follow each other in index order.
int64_t LocateSegment(int index, const std::string& search) {
  if (index < 10) return FindMarker(search);
  const std::string previous =
      DecodeMarker(kStoredArchiveMarker) + std::to_string(index - 1);
  const int64_t previousPos = LocateSegment(index - 1, previous);
  if (previousPos < 0) return -1;
  ReadSegment(previousPos + static_cast<int64_t>(previous.size()));
  const InstallState& s = State();
  return FindMarkerFrom(search,
                        static_cast<int64_t>(s.archiveStart) + s.archiveLength);
}

}  // namespace

zlib_filefunc_def& ArchiveFileFunctions() { return g_functions; }

void FillArchiveFileFunctions() {
  g_functions.zopen_file = ArchiveOpen;
  g_functions.zread_file = ArchiveRead;
  g_functions.zwrite_file = ArchiveWrite;
  g_functions.ztell_file = ArchiveTell;
  g_functions.zseek_file = ArchiveSeek;
  g_functions.zclose_file = ArchiveClose;
  g_functions.zerror_file = ArchiveTestError;
  g_functions.opaque = nullptr;
}

int OpenPackageArchive(int index) {
  InstallState& s = State();
  const std::string search =
      DecodeMarker(kStoredArchiveMarker) + std::to_string(index);
  const int64_t pos = LocateSegment(index, search);
  if (pos < 0) {
    ShowMessage("Could not find ZIP header in executable.");
    std::exit(2);
  }
  ReadSegment(pos + static_cast<int64_t>(search.size()));
  std::fseek(s.exeFile, static_cast<long>(s.archiveStart), SEEK_SET);
  return 1;
}

}  // namespace quarix
