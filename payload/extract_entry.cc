#include "payload/extract_entry.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "core/install_context.h"
#include "core/install_log.h"
#include "core/messages.h"
#include "payload/archive.h"
#include "payload/directories.h"
#include "payload/entry_name.h"
#include "payload/entry_time.h"
#include "payload/extract.h"
#include "payload/file_keeper.h"
#include "payload/overwrite_prompt.h"
#include "payload/raw_stream.h"
#include "payload/whole_entry.h"
#include "payload/zip_entry.h"
#include "platform/env.h"

namespace quarix {

namespace {

// Output stream buffer: a few read blocks per write call instead of one call per block.
constexpr size_t kOutputBufferSize = 4 * kReadBufferSize;

// Opens the target for writing: directly; then after creating its directories; then after releasing
// a module in use and clearing the read-only attribute. *error: the last attempt's result.
platform::File OpenTarget(InstallContext& ctx, const std::string& target, platform::ApiRet* error) {
  platform::Env& os = ctx.env();
  platform::File out;
  if ((*error = os.OpenFile(target, "wb", &out)) == platform::NO_ERROR) return out;
  if (HasDirectoryPart(target)) {
    MakeDirectoryPath(ctx, std::string(DirectoryPart(target)));
    if ((*error = os.OpenFile(target, "wb", &out)) == platform::NO_ERROR) return out;
  }
  os.ReplaceModule(target);
  os.SetReadOnly(target, false);
  *error = os.OpenFile(target, "wb", &out);
  return out;
}

// The path a file record names: the target when it has a drive, else the base directory followed
// by the relative target.
std::string RecordedPath(const InstallState& s, const std::string& target) {
  if (target.size() > 1 && target[1] == ':') return target;
  // The base directory the header gives ends with "\"; one that does not gets it here, so the
  // record never runs the directory and the name together.
  std::string base = s.installPath;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  return base + target;
}

bool Logging(const InstallState& s) { return s.logFile.is_open() && !s.singleFileMode; }

// Records the file about to be written. False when the record could not be written (or an earlier
// one failed): the log would not name this file, so it must not be written either.
bool LogFileInst(InstallState& s, const std::string& target) {
  return !Logging(s) || s.logFile.Write(kLogFileInst, RecordedPath(s, target).c_str());
}

// Records that the file its "<FileInst>" record names was deleted again. A record that fails
// leaves the log failed; the run reports that at its end.
void LogFileRemoved(InstallState& s, const std::string& target) {
  if (Logging(s)) s.logFile.Write(kLogFileRemoved, RecordedPath(s, target).c_str());
}

// What came out of an entry's data.
struct Copied {
  uint32_t crc = 0;
  uint64_t size = 0;
  platform::ApiRet writeError = platform::NO_ERROR;
};

// Opens the current entry for the library's own stream (its open checks the local header once
// more). The library must find the data where the checked local header says it begins: an archive
// whose offsets it would shift is damaged. *opened: the entry is open and must be closed.
EntryResult OpenLibraryStream(unzFile zip, uint64_t dataStart, bool* opened) {
  const EntryResult result = FromUnzip(unzOpenCurrentFilePassword(zip, nullptr));
  *opened = result == EntryResult::kOk;
  if (result != EntryResult::kOk) return result;
  return unzGetCurrentFileZStreamPos64(zip) == dataStart ? EntryResult::kOk : EntryResult::kDamaged;
}

// Copies the entry the library has open into out; kOk, a failure of the library (FromUnzip),
// kReadFailed, or kWriteFailed (copied->writeError says why). The CRC and the size
// of what came out are counted on the way: the library checks the CRC only when exactly the
// declared size came out.
EntryResult CopyEntryData(unzFile zip, platform::File* out, char* buffer, Copied* copied) {
  copied->crc = 0;
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer, kReadBufferSize);
    if (got < 0) return FromUnzip(got);
    if (got == 0) return EntryResult::kOk;
    copied->crc = libdeflate_crc32(copied->crc, buffer, static_cast<size_t>(got));
    copied->size += static_cast<uint64_t>(got);
    copied->writeError = out->Write(buffer, static_cast<size_t>(got));
    if (copied->writeError != platform::NO_ERROR) return EntryResult::kWriteFailed;
  }
}

// The same for an entry taken whole (payload/whole_entry.h): inflated in one piece when it comes
// out as declared, else opened and streamed by the library, which fails it as it always has.
EntryResult CopyWholeEntry(unzFile zip, const ArchiveEntry& entry, uint64_t dataStart,
                           platform::File* out, char* buffer, Copied* copied, bool* opened) {
  const char* data = nullptr;
  size_t size = 0;
  if (InflateWholeEntry(zip, entry.info, dataStart, &data, &size)) {
    copied->crc = static_cast<uint32_t>(entry.info.crc);
    copied->size = size;
    copied->writeError = out->Write(data, size);
    return copied->writeError == platform::NO_ERROR ? EntryResult::kOk : EntryResult::kWriteFailed;
  }
  const EntryResult result = OpenLibraryStream(zip, dataStart, opened);
  if (result != EntryResult::kOk) return result;
  return CopyEntryData(zip, out, buffer, copied);
}

// The same for an entry streamed from its raw data (payload/raw_stream.h) when that decides it,
// else emptied, opened and streamed by the library, which fails it as it always has.
EntryResult CopyRawStreamEntry(unzFile zip, const ArchiveEntry& entry, uint64_t dataStart,
                               platform::File* out, char* buffer, Copied* copied, bool* opened) {
  switch (StreamRawEntry(zip, entry.info, dataStart, out, &copied->crc, &copied->size,
                         &copied->writeError)) {
    case RawStreamResult::kDone:
      return EntryResult::kOk;
    case RawStreamResult::kWriteFailed:
      return EntryResult::kWriteFailed;
    case RawStreamResult::kUndecided:
      break;
  }
  // Part of the data may have been written: the streaming path writes the file from its start.
  copied->writeError = out->Rewind();
  if (copied->writeError != platform::NO_ERROR) return EntryResult::kWriteFailed;
  copied->crc = 0;
  copied->size = 0;
  const EntryResult result = OpenLibraryStream(zip, dataStart, opened);
  if (result != EntryResult::kOk) return result;
  return CopyEntryData(zip, out, buffer, copied);
}

// Says why a file could not be written.
void ReportWriteFailure(InstallContext& ctx, const std::string& target, platform::ApiRet error) {
  if (error == platform::ERROR_DISK_FULL) {
    ReportError(ctx, "Could not write \"%s\": the disk is full.", target.c_str());
  } else {
    ReportError(ctx, "Could not write \"%s\": error %u.", target.c_str(), error);
  }
}

// Says why the archive could not be read for `what` (a quoted target path, or another
// description).
void ReportReadFailure(InstallContext& ctx, unzFile zip, const std::string& what) {
  const platform::ApiRet cause = ArchiveShortReadCause(zip);
  if (cause == platform::NO_ERROR || cause == platform::ERROR_INVALID_FUNCTION) {
    ReportError(ctx, "Could not read %s from the installer: the package ends before it.",
                what.c_str());
  } else {
    ReportError(ctx, "Could not read %s from the installer: error %u.", what.c_str(), cause);
  }
}

// Says why the file there could not be kept before it would have been replaced.
void ReportKeepFailure(InstallContext& ctx, const std::string& target, platform::ApiRet error) {
  if (error == platform::ERROR_DISK_FULL) {
    ReportError(ctx, "Could not keep \"%s\" before replacing it: the disk is full.",
                target.c_str());
  } else {
    ReportError(ctx, "Could not keep \"%s\" before replacing it: error %u.", target.c_str(), error);
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Answers the overwrite question for an existing newer target. Sets *skip for No and Cancel;
// returns kCancelled for Cancel, else kOk.
EntryResult ConfirmOverwrite(InstallContext& ctx, const std::string& target, EntryLoop* loop,
                             bool* skip) {
  switch (
      AskOverwrite(ctx, "File \"%s\" has a newer modification time. Overwrite?", target.c_str())) {
    case OverwriteAnswer::kNo:
      *skip = true;
      return EntryResult::kOk;
    case OverwriteAnswer::kAll:
      loop->overwriteAll = true;
      return EntryResult::kOk;
    case OverwriteAnswer::kCancel:
      *skip = true;
      return EntryResult::kCancelled;
    case OverwriteAnswer::kYes:  // Yes, or a question that could not be shown
      break;
  }
  return EntryResult::kOk;
}

}  // namespace

EntryResult ExtractCurrentEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop) {
  ArchiveEntry entry;
  EntryResult result = ReadCurrentEntry(zip, &entry);
  if (result == EntryResult::kReadFailed)
    ReportReadFailure(ctx, zip, "the package's list of files");
  if (result != EntryResult::kOk) return result;
  // The whole stored name is mapped: a NUL byte inside it refuses it rather than cutting it short.
  std::string target;
  if (!MapEntryName(entry.name, ctx.state.userPath, &target)) return EntryResult::kNameRefused;
  uint64_t dataStart = 0;
  result = CheckLocalHeader(zip, entry, &dataStart);
  if (result == EntryResult::kReadFailed) ReportReadFailure(ctx, zip, Quoted(target));
  if (result != EntryResult::kOk) return result;

  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadBufferSize]);
  if (!buffer) return EntryResult::kNoBuffer;

  if (FilePart(target).empty()) {
    // A directory entry: one level, made if its parent exists; files below it create what is still
    // missing when they are opened.
    CreateRecordedDir(ctx, target);
    return EntryResult::kOk;
  }

  const bool whole = IsWholeEntry(entry.info);
  const bool raw = !whole && IsRawStreamEntry(entry.info);
  // The library's own stream is opened only for the entries it serves; the others are read from
  // where their checked local header says their data begins.
  bool opened = false;
  if (!whole && !raw) {
    result = OpenLibraryStream(zip, dataStart, &opened);
    if (result == EntryResult::kReadFailed) ReportReadFailure(ctx, zip, Quoted(target));
  }
  const time_t entryTime = EntryCalendarTime(entry.info.tmu_date);
  bool skip = false;
  if (!loop->overwriteAll && result == EntryResult::kOk &&
      IsExistingFileNewer(ctx.env(), target, entryTime)) {
    result = ConfirmOverwrite(ctx, target, loop, &skip);
  }

  // The file an entry writes, what the keeper did with the one there before, and whether the new
  // file was opened (and recorded): a failure from there on takes it away again.
  Replacement replacement{target, RecordedPath(ctx.state, target), "", target, target, ""};
  bool written = false;
  platform::File out;
  if (!skip && result == EntryResult::kOk) {
    platform::ApiRet createError = platform::NO_ERROR;
    if (!loop->expectNew || !CreateWhereNothingStands(ctx, &replacement, &out, &createError)) {
      if (createError == platform::ERROR_FILE_EXISTS) loop->expectNew = false;
      platform::ApiRet keepError = platform::NO_ERROR;
      switch (KeepBeforeReplacing(ctx, &replacement, static_cast<uint32_t>(entry.info.crc),
                                  entry.info.uncompressed_size, entryTime, &keepError)) {
        case KeepResult::kIdentical:
          skip = true;
          break;
        case KeepResult::kFailed:
          ReportKeepFailure(ctx, target, keepError);
          result = EntryResult::kWriteFailed;
          break;
        case KeepResult::kNothingThere:
          loop->expectNew = true;
          break;
        case KeepResult::kKept:
          break;
      }
    }
  }

  if (!skip && result == EntryResult::kOk) {
    platform::ApiRet openError = platform::NO_ERROR;
    if (!out) out = OpenTarget(ctx, replacement.newData, &openError);
    if (!out) {
      ReportWriteFailure(ctx, target, openError);
      result = EntryResult::kWriteFailed;
    } else if (!LogFileInst(ctx.state, target)) {
      // A directory record before it may have failed too: the log is failed from there on.
      out.Close();
      written = true;
      result = EntryResult::kWriteFailed;
    } else {
      written = true;
      // One buffer per thread for the whole run: allocating it per file would hand the memory back
      // to the system and fault it in again for every entry.
      thread_local std::unique_ptr<char[]> outputBuffer(new (std::nothrow) char[kOutputBufferSize]);
      if (outputBuffer) out.SetBuffer(outputBuffer.get(), kOutputBufferSize);
      Copied copied;
      result = whole ? CopyWholeEntry(zip, entry, dataStart, &out, buffer.get(), &copied, &opened)
               : raw
                   ? CopyRawStreamEntry(zip, entry, dataStart, &out, buffer.get(), &copied, &opened)
                   : CopyEntryData(zip, &out, buffer.get(), &copied);
      // With a stream buffer the last blocks reach the disk only here; a failure then is a failed
      // write too. A file whose data came out gets the entry's date as it is closed.
      const platform::ApiRet closed =
          result == EntryResult::kOk ? out.CloseWithTimes(entryTime, entryTime) : out.Close();
      if (closed != platform::NO_ERROR && result == EntryResult::kOk) {
        result = EntryResult::kWriteFailed;
        copied.writeError = closed;
      }
      if (result == EntryResult::kWriteFailed) {
        ReportWriteFailure(ctx, target, copied.writeError);
      } else if (result == EntryResult::kReadFailed) {
        ReportReadFailure(ctx, zip, Quoted(target));
      } else if (result == EntryResult::kOk) {
        // Changed data, or data that ends early or late: the same failing entry as a CRC error,
        // found after the file was written and dated.
        if (copied.crc != entry.info.crc || copied.size != entry.info.uncompressed_size) {
          result = EntryResult::kCrcMismatch;
        }
      }
    }
  }
  if (opened) {
    const int closed = unzCloseCurrentFile(zip);
    if (result == EntryResult::kOk) result = FromUnzip(closed);
  }
  if (written && result == EntryResult::kOk) {
    // The new data of a kept file is whole and checked: it takes the original's place now.
    if (const platform::ApiRet placed = PlaceNewData(ctx, replacement);
        placed != platform::NO_ERROR) {
      ReportWriteFailure(ctx, target, placed);
      result = EntryResult::kWriteFailed;
    }
  }
  if (written && result != EntryResult::kOk) {
    // A file that could not be written whole, or that failed its check, must never be left looking
    // installed: it goes, and the log says so after its "<FileInst>" record. One that cannot be
    // deleted stays recorded as installed, which is what the roll-back or the uninstaller must then
    // remove.
    const platform::ApiRet deleted = ctx.env().DeleteFile(replacement.newData);
    if (deleted == platform::NO_ERROR || deleted == platform::ERROR_FILE_NOT_FOUND) {
      LogFileRemoved(ctx.state, target);
    }
  }
  if (!replacement.kept.empty() && result != EntryResult::kOk) {
    // The original takes its place again; one that cannot is still kept and named by its record.
    if (const platform::ApiRet rc = PutBackOriginal(ctx, replacement); rc != platform::NO_ERROR) {
      ReportError(ctx, "Could not put \"%s\" back (error %u); it is kept as \"%s\".",
                  replacement.recorded.c_str(), rc, replacement.kept.c_str());
    }
  }
  return result;
}

}  // namespace quarix
