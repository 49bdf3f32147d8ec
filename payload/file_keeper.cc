#include "payload/file_keeper.h"

#include <libdeflate.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

#include "core/install_context.h"
#include "core/install_log.h"
#include "core/kept_path.h"
#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

bool IsMissing(platform::ApiRet rc) {
  return rc == platform::ERROR_FILE_NOT_FOUND || rc == platform::ERROR_PATH_NOT_FOUND;
}

// The keep folder of a drive exists (made now, or there before). NO_ERROR, or why not.
platform::ApiRet EnsureKeepFolder(platform::Env& os, const std::string& folder) {
  const platform::ApiRet made = os.CreateDir(folder);
  if (made == platform::NO_ERROR) return made;
  platform::FileStatus status;
  if (os.QueryPathInfo(folder, &status) == platform::NO_ERROR && status.isDirectory) {
    return platform::NO_ERROR;
  }
  return made;
}

// The keep folder goes once nothing is kept in it; one that still holds files stays.
void RemoveKeepFolderIfEmpty(platform::Env& os, const std::string& original) {
  const std::string folder = KeepFolderOf(original);
  if (!folder.empty()) os.DeleteDir(folder);
}

// `path` with its last name replaced by `name`.
std::string WithLastName(const std::string& path, const std::string& name) {
  const size_t separator = path.find_last_of("\\/:");
  return (separator == std::string::npos ? "" : path.substr(0, separator + 1)) + name;
}

// The keep folder of a drive exists: made now, found, or known from an earlier file of this run
// (s.keepFolderSeen). *fresh: it was looked at now.
platform::ApiRet KeepFolderReady(platform::Env& os, InstallState& s, const std::string& folder,
                                 bool* fresh) {
  *fresh = s.keepFolderSeen != folder;
  if (!*fresh) return platform::NO_ERROR;
  const platform::ApiRet rc = EnsureKeepFolder(os, folder);
  if (rc == platform::NO_ERROR) s.keepFolderSeen = folder;
  return rc;
}

}  // namespace

bool KeepsReplacedFiles(const InstallContext& ctx) {
  const InstallState& s = ctx.state;
  return s.logFile.is_open() && !s.singleFileMode && !s.keepRunId.empty();
}

bool BeginKeeping(InstallContext& ctx) {
  InstallState& s = ctx.state;
  // Unique on the machine: the time, this process, and a count for several runs of one process.
  static std::atomic<uint32_t> runs{0};
  platform::ProcessInfoBlock* process = nullptr;
  uint32_t pid = 0;
  if (ctx.env().GetInfoBlocks(&process) == platform::NO_ERROR && process != nullptr) {
    pid = process->pid;
  }
  char id[48];
  std::snprintf(id, sizeof id, "%llX-%X-%X", static_cast<unsigned long long>(std::time(nullptr)),
                pid, ++runs);
  s.keptCount = 0;
  s.keepFolderSeen.clear();
  s.keepRunId = id;
  return s.logFile.Write(kLogKeeping, id);
}

bool FileCrc(platform::Env& os, const std::string& path, uint32_t* crc, uint64_t* size) {
  platform::File file;
  if (os.OpenFile(path, "rb", &file) != platform::NO_ERROR) return false;
  constexpr size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlock]);
  if (!buffer) return false;
  uint32_t sum = 0;
  uint64_t total = 0;
  for (;;) {
    size_t got = 0;
    if (file.Read(buffer.get(), kBlock, &got) != platform::NO_ERROR) return false;
    if (got == 0) break;
    sum = libdeflate_crc32(sum, buffer.get(), got);
    total += got;
  }
  *crc = sum;
  *size = total;
  return true;
}

KeepResult KeepBeforeReplacing(InstallContext& ctx, Replacement* r, uint32_t crc, uint64_t size,
                               time_t date, platform::ApiRet* error) {
  r->kept.clear();
  r->newData = r->target;
  r->placed = r->target;
  r->keptRecorded = r->recorded;
  *error = platform::NO_ERROR;
  if (!KeepsReplacedFiles(ctx)) return KeepResult::kNothingThere;
  platform::Env& os = ctx.env();
  platform::FileStatus status;
  // A folder in the way fails the open as it always has.
  if (os.QueryPathInfo(r->target, &status) != platform::NO_ERROR || status.isDirectory) {
    return KeepResult::kNothingThere;
  }
  // Reading it costs less than keeping a second copy of the same bytes for every re-installation.
  if (!status.readOnly && status.size == size && status.modificationTime == date) {
    uint32_t there = 0;
    uint64_t thereSize = 0;
    if (FileCrc(os, r->target, &there, &thereSize) && there == crc && thereSize == size) {
      return KeepResult::kIdentical;
    }
  }

  InstallState& s = ctx.state;
  if (!status.name.empty()) {
    r->placed = WithLastName(r->target, status.name);
    r->keptRecorded = WithLastName(r->recorded, status.name);
  }
  const std::string folder = KeepFolderOf(r->recorded);
  if (folder.empty()) {
    *error = platform::ERROR_PATH_NOT_FOUND;
    return KeepResult::kFailed;
  }
  bool fresh = false;
  if (*error = KeepFolderReady(os, s, folder, &fresh); *error != platform::NO_ERROR) {
    return KeepResult::kFailed;
  }
  const std::string name = s.keepRunId + "." + std::to_string(++s.keptCount);
  // The record first: after a kill the uninstaller must know where to look.
  if (!s.logFile.Write(kLogFileKept, r->keptRecorded.c_str(), name.c_str(), crc,
                       static_cast<unsigned long long>(size))) {
    *error = platform::ERROR_WRITE_FAULT;
    return KeepResult::kFailed;
  }
  const std::string kept = KeptPath(r->recorded, name);
  *error = os.MoveFile(r->placed, kept);
  if (!fresh && IsMissing(*error)) {
    // The folder known from an earlier file has gone since: made again, and moved into once more.
    s.keepFolderSeen.clear();
    if (KeepFolderReady(os, s, folder, &fresh) == platform::NO_ERROR) {
      *error = os.MoveFile(r->placed, kept);
    }
  }
  if (*error != platform::NO_ERROR) {
    s.keepFolderSeen.clear();
    RemoveKeepFolderIfEmpty(os, r->recorded);
    return KeepResult::kFailed;
  }
  r->kept = kept;
  r->newData = NewDataPath(r->recorded, name);
  return KeepResult::kKept;
}

platform::ApiRet PlaceNewData(InstallContext& ctx, const Replacement& r) {
  if (r.kept.empty()) return platform::NO_ERROR;
  return ctx.env().MoveFile(r.newData, r.placed);
}

platform::ApiRet PutBackOriginal(InstallContext& ctx, const Replacement& r) {
  if (r.kept.empty()) return platform::NO_ERROR;
  platform::Env& os = ctx.env();
  os.DeleteFile(r.newData);
  const platform::ApiRet rc = os.MoveFile(r.kept, r.placed);
  if (rc != platform::NO_ERROR) return rc;
  ctx.state.keepFolderSeen.clear();
  RemoveKeepFolderIfEmpty(os, r.recorded);
  // A record that fails leaves the log failed; the run reports it. The roll-back finds the kept
  // file gone and has nothing more to do for it.
  ctx.state.logFile.Write(kLogFilePutBack, r.recorded.c_str());
  return platform::NO_ERROR;
}

RestoreResult RestoreKept(platform::Env& os, const KeptRecord& record, bool checkInstalled,
                          platform::ApiRet* error) {
  *error = platform::NO_ERROR;
  const std::string kept = KeptPath(record.original, record.name);
  if (kept.empty()) return RestoreResult::kNothingKept;
  // Data of a new file that never took the original's place is not the user's.
  os.DeleteFile(NewDataPath(record.original, record.name));
  platform::FileStatus status;
  if (const platform::ApiRet rc = os.QueryPathInfo(kept, &status); rc != platform::NO_ERROR) {
    RemoveKeepFolderIfEmpty(os, record.original);
    if (IsMissing(rc)) return RestoreResult::kNothingKept;
    *error = rc;
    return RestoreResult::kFailed;
  }
  platform::FileStatus there;
  const platform::ApiRet found = os.QueryPathInfo(record.original, &there);
  platform::ApiRet rc;
  if (IsMissing(found)) {
    rc = os.MoveFile(kept, record.original);
  } else {
    if (found != platform::NO_ERROR || there.isDirectory) return RestoreResult::kChangedSince;
    if (checkInstalled) {
      uint32_t crc = 0;
      uint64_t size = 0;
      if (there.size != record.size || !FileCrc(os, record.original, &crc, &size) ||
          crc != record.crc || size != record.size) {
        return RestoreResult::kChangedSince;
      }
    }
    // One step: the path holds either the installed file or the original, never neither.
    rc = os.MoveReplace(kept, record.original);
  }
  if (rc != platform::NO_ERROR) {
    *error = rc;
    return RestoreResult::kFailed;
  }
  RemoveKeepFolderIfEmpty(os, record.original);
  return RestoreResult::kRestored;
}

}  // namespace quarix
