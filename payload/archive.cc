#include "payload/archive.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/install_state.h"
#include "core/markers.h"
#include "core/messages.h"

namespace quarix {

namespace {

// Bytes after the marker that may hold the entry count, the length and the "~".
constexpr size_t kSegmentInfoBytes = 100;

// Decimal as the header grammar reads it: leading blanks, an optional sign,
// digits up to the first non-digit; no digits give 0.
long ParseDecimal(const std::string& field) {
  return std::strtol(field.c_str(), nullptr, 10);
}

// Every function works on exeFile; the stream the library passes back is always
// exeFile.
voidpf ZCALLBACK ArchiveOpen(voidpf, const char*, int) {
  InstallState& s = State();
  std::fseek(s.exeFile, static_cast<long>(s.archiveStart), SEEK_SET);
  return s.exeFile;
}

uLong ZCALLBACK ArchiveRead(voidpf, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(
      std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}

uLong ZCALLBACK ArchiveWrite(voidpf, voidpf stream, const void* buffer,
                             uLong size) {
  return static_cast<uLong>(
      std::fwrite(buffer, 1, size, static_cast<FILE*>(stream)));
}

long ZCALLBACK ArchiveTell(voidpf, voidpf stream) {
  return std::ftell(static_cast<FILE*>(stream)) -
         static_cast<long>(State().archiveStart);
}

long ZCALLBACK ArchiveSeek(voidpf, voidpf stream, uLong offset, int origin) {
  InstallState& s = State();
  FILE* file = static_cast<FILE*>(stream);
  // The library's offsets count from the archive's first byte; the window maps
  // them onto the executable. The result of the positioning itself is not
  // reported.
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      std::fseek(file, static_cast<long>(s.archiveStart + offset), SEEK_SET);
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      std::fseek(file, static_cast<long>(offset), SEEK_CUR);
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      std::fseek(file,
                 static_cast<long>(s.archiveStart + s.archiveLength + offset),
                 SEEK_SET);
      return 0;
    default:
      return -1;
  }
}

int ZCALLBACK ArchiveClose(voidpf, voidpf stream) {
  // The executable stays open until the process ends.
  std::fseek(static_cast<FILE*>(stream),
             static_cast<long>(State().archiveStart), SEEK_SET);
  return 0;
}

int ZCALLBACK ArchiveTestError(voidpf, voidpf stream) {
  return std::ferror(static_cast<FILE*>(stream));
}

zlib_filefunc_def g_functions{};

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
  const int64_t pos = FindMarker(search);
  if (pos < 0) {
    ShowMessage("Could not find ZIP header in executable.");
    std::exit(2);
  }
  const int64_t infoStart = pos + static_cast<int64_t>(search.size());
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
  std::fseek(s.exeFile, static_cast<long>(s.archiveStart), SEEK_SET);
  return 1;
}

}  // namespace quarix
