#include "payload/extract_entry.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "core/install_log.h"
#include "core/install_state.h"
#include "core/messages.h"
#include "payload/directories.h"
#include "payload/entry_name.h"
#include "payload/entry_time.h"
#include "payload/extract.h"
#include "payload/overwrite_prompt.h"
#include "payload/raw_stream.h"
#include "payload/whole_entry.h"
#include "platform/env.h"

namespace quarix {

namespace {

// Output stream buffer: a few read blocks per write call instead of one call per block.
constexpr size_t kOutputBufferSize = 4 * kReadBufferSize;

// Opens the target for writing: directly; then after creating its directories; then after releasing
// a module in use and clearing the read-only attribute.
platform::File OpenTarget(const std::string& target) {
  platform::Env& os = platform::Os();
  platform::File out;
  if (os.OpenFile(target, "wb", &out) == platform::NO_ERROR) return out;
  if (HasDirectoryPart(target)) {
    MakeDirectoryPath(std::string(DirectoryPart(target)));
    if (os.OpenFile(target, "wb", &out) == platform::NO_ERROR) return out;
  }
  os.ReplaceModule(target);
  os.SetReadOnly(target, false);
  os.OpenFile(target, "wb", &out);
  return out;
}

// Records the file about to be written. False when the record could not be written (or an earlier
// one failed): the log would not name this file, so it must not be written either.
bool LogFileInst(const std::string& target) {
  InstallState& s = State();
  if (!s.logFile.is_open() || s.singleFileMode) return true;
  if (target.size() > 1 && target[1] == ':') {
    return s.logFile.Write(kLogFileInst, target.c_str());
  }
  // The base directory the header gives ends with "\"; one that does not gets it here, so the
  // record never runs the directory and the name together.
  std::string base = s.installPath;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  return s.logFile.Write(kLogFileInstRelative, base.c_str(), target.c_str());
}

// What came out of an entry's data.
struct Copied {
  uint32_t crc = 0;
  uint64_t size = 0;
  platform::ApiRet writeError = platform::NO_ERROR;
};

// Copies the open entry's data into out; 0, a negative minizip code, or -1 on a failed write
// (copied->writeError says why). The CRC and the size of what came out are counted on the way:
// the library checks the CRC only when exactly the declared size came out.
int CopyEntryData(unzFile zip, platform::File* out, char* buffer, Copied* copied) {
  copied->crc = 0;
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer, kReadBufferSize);
    if (got < 0) return got;
    if (got == 0) return 0;
    copied->crc = libdeflate_crc32(copied->crc, buffer, static_cast<size_t>(got));
    copied->size += static_cast<uint64_t>(got);
    copied->writeError = out->Write(buffer, static_cast<size_t>(got));
    if (copied->writeError != platform::NO_ERROR) return -1;
  }
}

// The same for an entry opened with OpenWholeEntry: inflated in one piece when it comes out as
// declared, else opened again and streamed through zlib, which fails it as it always has.
int CopyWholeEntry(unzFile zip, const unz_file_info& info, platform::File* out, char* buffer,
                   Copied* copied) {
  const char* data = nullptr;
  size_t size = 0;
  if (InflateWholeEntry(zip, info, &data, &size)) {
    copied->crc = static_cast<uint32_t>(info.crc);
    copied->size = size;
    copied->writeError = out->Write(data, size);
    return copied->writeError == platform::NO_ERROR ? 0 : -1;
  }
  unzCloseCurrentFile(zip);
  const int reopened = unzOpenCurrentFilePassword(zip, nullptr);
  if (reopened != UNZ_OK) return reopened;
  return CopyEntryData(zip, out, buffer, copied);
}

// The same for an entry opened with OpenRawStreamEntry: streamed from its raw data when that
// decides it, else emptied, opened again and streamed through zlib, which fails it as it always
// has.
int CopyRawStreamEntry(unzFile zip, const unz_file_info& info, platform::File* out, char* buffer,
                       Copied* copied) {
  switch (StreamRawEntry(zip, info, out, &copied->crc, &copied->size, &copied->writeError)) {
    case RawStreamResult::kDone:
      return 0;
    case RawStreamResult::kWriteFailed:
      return -1;
    case RawStreamResult::kUndecided:
      break;
  }
  // Part of the data may have been written: the streaming path writes the file from its start.
  copied->writeError = out->Rewind();
  if (copied->writeError != platform::NO_ERROR) return -1;
  unzCloseCurrentFile(zip);
  const int reopened = unzOpenCurrentFilePassword(zip, nullptr);
  if (reopened != UNZ_OK) return reopened;
  return CopyEntryData(zip, out, buffer, copied);
}

// Says why a file could not be written.
void ReportWriteFailure(const std::string& target, platform::ApiRet error) {
  if (error == platform::ERROR_DISK_FULL) {
    ReportError("Could not write \"%s\": the disk is full.", target.c_str());
  } else {
    ReportError("Could not write \"%s\": error %u.", target.c_str(), error);
  }
}

}  // namespace

int ExtractCurrentEntry(unzFile zip, bool* overwriteAll) {
  unz_file_info info;
  char name[kMaxEntryName + 1];
  int result = unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
  if (result != UNZ_OK) return result;
  // A longer stored name was cut to fit the buffer; it must not be taken as another name.
  if (info.size_filename > kMaxEntryName) return EXTRACT_NAME_REFUSED;
  std::string target;
  if (!MapEntryName(name, State().userPath, &target)) return EXTRACT_NAME_REFUSED;

  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadBufferSize]);
  if (!buffer) return -104;

  if (FilePart(target).empty()) {
    // A directory entry: one level, made if its parent exists; files below it create what is still
    // missing when they are opened.
    platform::Os().CreateDir(target);
    return 0;
  }

  const bool whole = IsWholeEntry(info);
  const bool raw = !whole && IsRawStreamEntry(info);
  result = whole ? OpenWholeEntry(zip)
           : raw ? OpenRawStreamEntry(zip)
                 : unzOpenCurrentFilePassword(zip, nullptr);
  bool skip = false;
  if (!*overwriteAll && result == UNZ_OK && IsExistingFileNewer(target, info.tmu_date)) {
    switch (AskOverwrite("File \"%s\" has a newer modification time. Overwrite?", target.c_str())) {
      case OVERWRITE_NO:
        skip = true;
        break;
      case OVERWRITE_ALL:
        *overwriteAll = true;
        break;
      case OVERWRITE_CANCEL:
        skip = true;
        result = EXTRACT_CANCELLED;
        break;
      default:  // Yes, or a dialog that could not be shown
        break;
    }
  }

  if (!skip && result == UNZ_OK) {
    platform::File out = OpenTarget(target);
    if (!out) {
      result = -1;
    } else if (!LogFileInst(target)) {
      // A directory record before it may have failed too: the log is failed from there on.
      result = -1;
    } else {
      // One buffer per thread for the whole run: allocating it per file would hand the memory back
      // to the system and fault it in again for every entry.
      thread_local std::unique_ptr<char[]> outputBuffer(new (std::nothrow) char[kOutputBufferSize]);
      if (outputBuffer) std::setvbuf(out.get(), outputBuffer.get(), _IOFBF, kOutputBufferSize);
      Copied copied;
      result = whole ? CopyWholeEntry(zip, info, &out, buffer.get(), &copied)
               : raw ? CopyRawStreamEntry(zip, info, &out, buffer.get(), &copied)
                     : CopyEntryData(zip, &out, buffer.get(), &copied);
      // With a stream buffer the last blocks reach the disk only here; a failure then is a failed
      // write too. A file whose data came out gets the entry's date as it is closed.
      const platform::ApiRet closed =
          result == 0 ? CloseWithEntryTime(&out, info.tmu_date) : out.Close();
      if (closed != platform::NO_ERROR && result == 0) {
        result = -1;
        copied.writeError = closed;
      }
      if (result == -1) {
        // A partial file must never be left looking installed.
        ReportWriteFailure(target, copied.writeError);
        platform::Os().DeleteFile(target);
      } else if (result == 0) {
        // Changed data, or data that ends early or late: the same failing entry as a CRC error,
        // found after the file was written and dated.
        if (copied.crc != info.crc || copied.size != info.uncompressed_size) result = UNZ_CRCERROR;
      }
    }
  }

  const int closed = unzCloseCurrentFile(zip);
  if (result == 0) result = closed;
  return result;
}

}  // namespace quarix
