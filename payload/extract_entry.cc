#include "payload/extract_entry.h"

#include <libdeflate.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>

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
#include "platform/text.h"

namespace quarix {

namespace {

// Output stream buffer: a few read blocks per write call instead of one call per block.
constexpr size_t kOutputBufferSize = 4 * kReadBufferSize;

// Opens the target for writing: directly; then after creating its directories (unless that was
// done for it already); then after releasing a module in use and clearing the read-only attribute.
// *error: the last attempt's result.
platform::File OpenTarget(InstallContext& ctx, const std::string& target, bool directoriesMade,
                          platform::ApiRet* error) {
  platform::Env& os = ctx.env();
  platform::File out;
  if ((*error = os.OpenFile(target, "wb", &out)) == platform::NO_ERROR) return out;
  if (HasDirectoryPart(target) && !directoriesMade) {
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

// The file a recorded path names, as EntryJob::fileKey: one spelling for every name the machine
// takes to be that file (capitals, one separator, no empty or "." components; MapEntryName refuses
// "..").
std::string FileKey(const std::string& recorded) {
  const std::string path = platform::UpperAscii(recorded);
  std::string key;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!key.empty()) key += '\\';
      key += part;
    }
    start = end + 1;
  }
  return key;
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

// Makes the folder of a file about to be created in place when it is missing, so that the
// folders' records come before the file's, which is written before the file is created.
void MakeFolderBeforeRecord(InstallContext& ctx, EntryLoop* loop, const std::string& target,
                            bool* directoriesMade) {
  if (!HasDirectoryPart(target)) return;
  const std::string folder(DirectoryPart(target));
  // A drive's root is always there.
  if (folder.empty() || folder.back() == ':' || folder == loop->folderThere) return;
  platform::FileStatus status;
  if (ctx.env().QueryPathInfo(folder, &status) == platform::NO_ERROR) return;
  MakeDirectoryPath(ctx, folder);
  *directoriesMade = true;
}

// Text formatted as printf does, for a message said when the entry retires.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why a file could not be written.
std::string WriteFailureText(const std::string& target, platform::ApiRet error) {
  if (error == platform::ERROR_DISK_FULL) {
    return Formatted("Could not write \"%s\": the disk is full.", target.c_str());
  }
  return Formatted("Could not write \"%s\": error %u.", target.c_str(), error);
}

// Why the archive could not be read for `what` (a quoted target path, or another description).
// Walking thread: the cause is the last short read of the archive's reader.
std::string ReadFailureText(unzFile zip, const std::string& what) {
  const platform::ApiRet cause = ArchiveShortReadCause(zip);
  if (cause == platform::NO_ERROR || cause == platform::ERROR_INVALID_FUNCTION) {
    return Formatted("Could not read %s from the installer: the package ends before it.",
                     what.c_str());
  }
  return Formatted("Could not read %s from the installer: error %u.", what.c_str(), cause);
}

// Why the file there could not be kept before it would have been replaced.
std::string KeepFailureText(const std::string& target, platform::ApiRet error) {
  if (error == platform::ERROR_DISK_FULL) {
    return Formatted("Could not keep \"%s\" before replacing it: the disk is full.",
                     target.c_str());
  }
  return Formatted("Could not keep \"%s\" before replacing it: error %u.", target.c_str(), error);
}

// Opens the current entry for the library's own stream (its open checks the local header once
// more). The library must find the data where the checked local header says it begins: an archive
// whose offsets it would shift is damaged. *opened: the entry is open and must be closed.
EntryResult OpenLibraryStream(unzFile zip, uint64_t dataStart, bool* opened) {
  const EntryResult result = FromUnzip(unzOpenCurrentFilePassword(zip, nullptr));
  *opened = result == EntryResult::kOk;
  if (result != EntryResult::kOk) return result;
  return unzGetCurrentFileZStreamPos64(zip) == dataStart ? EntryResult::kOk : EntryResult::kDamaged;
}

// Copies the entry the library has open into job->out; kOk, a failure of the library (FromUnzip),
// kReadFailed, kNoBuffer, or kWriteFailed (job->copied.writeError says why). The CRC and the size
// of what came out are counted on the way: the library checks the CRC only when exactly the
// declared size came out.
EntryResult CopyThroughLibrary(unzFile zip, EntryJob* job) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadBufferSize]);
  if (!buffer) return EntryResult::kNoBuffer;
  Copied& copied = job->copied;
  copied = Copied();
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer.get(), kReadBufferSize);
    if (got < 0) return FromUnzip(got);
    if (got == 0) return EntryResult::kOk;
    copied.crc = libdeflate_crc32(copied.crc, buffer.get(), static_cast<size_t>(got));
    copied.size += static_cast<uint64_t>(got);
    copied.writeError = job->out.Write(buffer.get(), static_cast<size_t>(got));
    if (copied.writeError != platform::NO_ERROR) return EntryResult::kWriteFailed;
  }
}

// After the data of an entry came out as `result`: closes its file (dating it when the data came
// out whole: with a stream buffer the last blocks reach the disk only here, and a failure then is a
// failed write too), checks CRC and size, and notes what to say. `zip` (walking thread only) for
// a read failure; null on a worker, where none can happen.
void FinishCopy(unzFile zip, EntryResult result, EntryJob* job) {
  Copied& copied = job->copied;
  const platform::ApiRet closed = result == EntryResult::kOk
                                      ? job->out.CloseWithTimes(job->entryTime, job->entryTime)
                                      : job->out.Close();
  if (closed != platform::NO_ERROR && result == EntryResult::kOk) {
    result = EntryResult::kWriteFailed;
    copied.writeError = closed;
  }
  if (result == EntryResult::kWriteFailed) {
    job->failure = WriteFailureText(job->target, copied.writeError);
  } else if (result == EntryResult::kReadFailed && zip != nullptr) {
    job->failure = ReadFailureText(zip, Quoted(job->target));
  } else if (result == EntryResult::kOk) {
    // Changed data, or data that ends early or late: the same failing entry as a CRC error, found
    // after the file was written and dated.
    if (copied.crc != job->entry.info.crc || copied.size != job->entry.info.uncompressed_size) {
      result = EntryResult::kCrcMismatch;
    }
  }
  job->result = result;
}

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

// Entries taken whole whose compressed bytes are at most this many are read while the entry is
// prepared, from the archive reader's read-ahead, rather than with a read of their own when
// copied.
constexpr uint64_t kPrefetchLimit = 64 * 1024;

// Takes away what a prepared entry wrote, after it failed or was abandoned: its new file, and the
// record of its removal; then puts its original back.
void UndoEntry(InstallContext& ctx, EntryJob* job) {
  job->out.Close();
  const Replacement& r = job->replacement;
  if (job->written) {
    // A file that could not be written whole, or that failed its check, must never be left looking
    // installed: it goes, and the log says so after its "<FileInst>" record. One that cannot be
    // deleted stays recorded as installed, which is what the roll-back or the uninstaller must then
    // remove.
    const platform::ApiRet deleted = ctx.env().DeleteFile(r.newData);
    if (deleted == platform::NO_ERROR || deleted == platform::ERROR_FILE_NOT_FOUND) {
      LogFileRemoved(ctx.state, job->target);
    }
  }
  if (!r.kept.empty()) {
    // The original takes its place again; one that cannot is still kept and named by its record.
    if (const platform::ApiRet rc = PutBackOriginal(ctx, r); rc != platform::NO_ERROR) {
      ReportError(ctx, "Could not put \"%s\" back (error %u); it is kept as \"%s\".",
                  r.recorded.c_str(), rc, r.kept.c_str());
    }
  }
}

}  // namespace

bool BeginEntry(InstallContext& ctx, unzFile zip, const EntryLoop& loop, EntryJob* job) {
  EntryResult result = ReadCurrentEntry(zip, &job->entry);
  if (result == EntryResult::kReadFailed) {
    job->failure = ReadFailureText(zip, "the package's list of files");
  }
  if (result != EntryResult::kOk) {
    job->result = result;
    return false;
  }
  // The whole stored name is mapped: a NUL byte inside it refuses it rather than cutting it short.
  if (!MapEntryName(job->entry.name, ctx.state.userPath, &job->target)) {
    job->result = EntryResult::kNameRefused;
    return false;
  }
  result = CheckLocalHeader(zip, job->entry, &job->dataStart);
  if (result == EntryResult::kReadFailed) job->failure = ReadFailureText(zip, Quoted(job->target));
  if (result != EntryResult::kOk) {
    job->result = result;
    return false;
  }
  if (FilePart(job->target).empty()) {
    // A directory entry: one level, made if its parent exists; files below it create what is still
    // missing when they are opened.
    CreateRecordedDir(ctx, job->target);
    return false;
  }

  const unz_file_info64& info = job->entry.info;
  job->centralOffset = unzGetOffset64(zip);
  job->entryTime = EntryCalendarTime(info.tmu_date);
  if (IsWholeEntry(info)) {
    job->way = EntryWay::kWhole;
    if (info.compressed_size <= kPrefetchLimit) {
      const auto size = static_cast<size_t>(info.compressed_size);
      job->prefetched.reset(new (std::nothrow) char[size + 1]);
      // A short read leaves it to the copy, which reads again and leaves it undecided.
      if (job->prefetched &&
          ReadArchiveBytes(zip, job->dataStart, job->prefetched.get(), size) != size) {
        job->prefetched.reset();
      }
    }
  } else if (IsRawStreamEntry(info)) {
    job->way = EntryWay::kRaw;
  } else {
    // The library's own stream is opened only for the entries it serves; the others are read from
    // where their checked local header says their data begins.
    job->way = EntryWay::kLibrary;
    job->result = OpenLibraryStream(zip, job->dataStart, &job->libraryOpened);
    if (job->result == EntryResult::kReadFailed) {
      job->failure = ReadFailureText(zip, Quoted(job->target));
    }
  }
  job->ask = !loop.overwriteAll && job->result == EntryResult::kOk &&
             IsExistingFileNewer(ctx.env(), job->target, job->entryTime);
  return job->ask;
}

bool PrepareEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop, EntryJob* job,
                  const std::function<bool()>& settle,
                  const std::function<bool(const std::string& fileKey)>& inFlight) {
  if (job->way == EntryWay::kNone) return true;
  EntryResult& result = job->result;
  const std::string& target = job->target;
  bool skip = false;
  if (job->ask && result == EntryResult::kOk) {
    result = ConfirmOverwrite(ctx, target, loop, &skip);
  }

  // The file an entry writes, and what the keeper did with the one there before.
  Replacement& replacement = job->replacement;
  replacement = Replacement{target, RecordedPath(ctx.state, target), "", target, target, ""};
  job->fileKey = FileKey(replacement.recorded);
  bool directoriesMade = false;
  // An entry in flight to the same file (an archive may name one file twice) must have placed its
  // data before this one looks at that file: it would find it kept away, or made anew, and write
  // beside it.
  if (!skip && result == EntryResult::kOk && inFlight(job->fileKey) && !settle()) return false;
  if (!skip && result == EntryResult::kOk) {
    bool created = false;
    if (loop->expectNew) {
      // Made only where nothing of that name stands: a new file needs no look at what is there,
      // and nothing of the user's is touched before the entries ahead of it have come out whole.
      // The record comes first, so that a run killed right after the creation leaves no file its
      // log does not name; when no file came of it, the record is taken back at once.
      MakeFolderBeforeRecord(ctx, loop, target, &directoriesMade);
      if (!LogFileInst(ctx.state, target)) {
        result = EntryResult::kWriteFailed;  // the log is failed from there on
      } else {
        const platform::ApiRet rc = ctx.env().CreateNewFile(target, &job->out);
        created = rc == platform::NO_ERROR;
        if (created) {
          loop->folderThere = std::string(DirectoryPart(target));
        } else {
          LogFileRemoved(ctx.state, target);
        }
        if (rc == platform::ERROR_FILE_EXISTS) loop->expectNew = false;
      }
    }
    // Keeping is undone by putting the original back; overwriting in place is not.
    if (result == EntryResult::kOk && !created && !KeepsReplacedFiles(ctx) && !settle()) {
      return false;
    }
    if (result == EntryResult::kOk && !created) {
      platform::ApiRet keepError = platform::NO_ERROR;
      switch (KeepBeforeReplacing(ctx, &replacement, static_cast<uint32_t>(job->entry.info.crc),
                                  job->entry.info.uncompressed_size, job->entryTime, &keepError)) {
        case KeepResult::kIdentical:
          skip = true;
          break;
        case KeepResult::kFailed:
          job->failure = KeepFailureText(target, keepError);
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
    if (!job->out) {
      // As above: the record before the file, taken back when no file came of it.
      if (replacement.newData == target) {
        MakeFolderBeforeRecord(ctx, loop, target, &directoriesMade);
      }
      platform::ApiRet openError = platform::NO_ERROR;
      if (!LogFileInst(ctx.state, target)) {
        result = EntryResult::kWriteFailed;  // the log is failed from there on
      } else {
        job->out = OpenTarget(ctx, replacement.newData, directoriesMade, &openError);
        if (!job->out) {
          LogFileRemoved(ctx.state, target);
          job->failure = WriteFailureText(target, openError);
          result = EntryResult::kWriteFailed;
        }
      }
    }
    if (result == EntryResult::kOk) {
      job->written = true;
      if (job->way == EntryWay::kLibrary) {
        // The library's stream serves the walking thread only: copied now. Its pieces are small;
        // one buffer per thread for the whole run collects them (allocating it per file would hand
        // the memory back to the system and fault it in again for every entry).
        thread_local std::unique_ptr<char[]> outputBuffer(
            new (std::nothrow) char[kOutputBufferSize]);
        if (outputBuffer) job->out.SetBuffer(outputBuffer.get(), kOutputBufferSize);
        FinishCopy(zip, CopyThroughLibrary(zip, job), job);
      } else {
        job->copyPending = true;
      }
    }
  }
  if (job->libraryOpened) {
    job->libraryOpened = false;
    const int closed = unzCloseCurrentFile(zip);
    if (result == EntryResult::kOk) result = FromUnzip(closed);
  }
  return true;
}

void CopyEntryData(unzFile zip, EntryJob* job) {
  job->copyPending = false;
  const unz_file_info64& info = job->entry.info;
  // One write per piece: the pieces are large, and a stream buffer would only split them.
  job->out.SetBuffer(nullptr, 0);
  EntryResult result = EntryResult::kOk;
  Copied& copied = job->copied;
  if (job->way == EntryWay::kWhole) {
    const char* data = nullptr;
    size_t size = 0;
    if (!InflateWholeEntry(zip, info, job->dataStart, job->prefetched.get(), &data, &size)) {
      job->undecided = true;
      return;
    }
    copied.crc = static_cast<uint32_t>(info.crc);
    copied.size = size;
    copied.writeError = job->out.Write(data, size);
    if (copied.writeError != platform::NO_ERROR) result = EntryResult::kWriteFailed;
  } else {
    switch (StreamRawEntry(zip, info, job->dataStart, &job->out, &copied.crc, &copied.size,
                           &copied.writeError)) {
      case RawStreamResult::kDone:
        break;
      case RawStreamResult::kWriteFailed:
        result = EntryResult::kWriteFailed;
        break;
      case RawStreamResult::kUndecided:
        job->undecided = true;
        return;
    }
  }
  // The prefetched bytes stay until the job goes, on the walking thread that allocated them: a
  // worker freeing them would take the walking thread's allocator lock.
  FinishCopy(nullptr, result, job);
}

EntryResult RetireEntry(InstallContext& ctx, unzFile zip, EntryJob* job) {
  if (job->undecided) {
    // Through the library's stream, which fails the entry as it always has: positioned on the
    // entry's record again, and back on the walk's afterwards.
    job->undecided = false;
    job->prefetched.reset();
    EntryResult result = EntryResult::kOk;
    if (job->way == EntryWay::kRaw) {
      // Part of the data may have been written: the streaming path writes the file from its start.
      job->copied.writeError = job->out.Rewind();
      if (job->copied.writeError != platform::NO_ERROR) result = EntryResult::kWriteFailed;
    }
    job->copied.crc = 0;
    job->copied.size = 0;
    const ZPOS64_T walk = unzGetOffset64(zip);
    bool opened = false;
    if (result == EntryResult::kOk) {
      result = FromUnzip(unzSetOffset64(zip, job->centralOffset));
      if (result == EntryResult::kOk) result = OpenLibraryStream(zip, job->dataStart, &opened);
      if (result == EntryResult::kOk) result = CopyThroughLibrary(zip, job);
    }
    FinishCopy(zip, result, job);
    if (opened) {
      const int closed = unzCloseCurrentFile(zip);
      if (job->result == EntryResult::kOk) job->result = FromUnzip(closed);
    }
    if (walk != 0) (void)unzSetOffset64(zip, walk);
  }

  EntryResult result = job->result;
  if (!job->failure.empty()) ReportError(ctx, "%s", job->failure.c_str());
  if (job->written && result == EntryResult::kOk) {
    // The new data of a kept file is whole and checked: it takes the original's place now.
    if (const platform::ApiRet placed = PlaceNewData(ctx, job->replacement);
        placed != platform::NO_ERROR) {
      ReportError(ctx, "%s", WriteFailureText(job->target, placed).c_str());
      result = EntryResult::kWriteFailed;
    }
  }
  if (result != EntryResult::kOk) UndoEntry(ctx, job);
  return result;
}

void AbandonEntry(InstallContext& ctx, unzFile zip, EntryJob* job) {
  if (job->libraryOpened) {
    job->libraryOpened = false;
    (void)unzCloseCurrentFile(zip);
  }
  UndoEntry(ctx, job);
}

EntryResult ExtractCurrentEntry(InstallContext& ctx, unzFile zip, EntryLoop* loop) {
  EntryJob job;
  BeginEntry(ctx, zip, *loop, &job);
  PrepareEntry(
      ctx, zip, loop, &job, [] { return true; }, [](const std::string&) { return false; });
  if (job.copyPending) CopyEntryData(zip, &job);
  return RetireEntry(ctx, zip, &job);
}

}  // namespace quarix
