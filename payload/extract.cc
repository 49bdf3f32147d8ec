#include "payload/extract.h"

#include <memory>
#include <string>

#include "core/install_context.h"
#include "core/messages.h"
#include "core/variables.h"
#include "payload/archive.h"
#include "payload/entry_workers.h"
#include "payload/extract_entry.h"
#include "platform/env.h"
#include "platform/text.h"
#include "unzip.h"

namespace quarix {

namespace {

// minizip's name comparison without regard to case (A-Z and a-z folded).
constexpr int kCaseInsensitive = 2;

// Entries in flight at once: enough to keep both cores copying while the walk prepares the next
// ones, few enough that a failure has little to take back.
constexpr size_t kEntriesInFlight = 8;

// The loop over the entries: each is prepared in archive order on this thread, its data copied on
// a worker or on this thread (payload/entry_workers.h), and retired in archive order again. The
// first entry in archive order that fails decides the run as one walked alone would: entries after
// it that were already prepared are taken back without a word.
ExtractResult ExtractAllEntries(InstallContext& ctx, unzFile zip, EntryLoop* loop) {
  unz_global_info64 global;
  // The archive must hold what its segment declares: a count that wrapped in the archive's
  // 16-bit field, or an end record that was zeroed, would otherwise install part of the package,
  // or nothing, without a word.
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK ||
      global.number_entry != ctx.state.archiveEntryCount.load()) {
    ReportError(ctx, "Failed to extract archive!");
    return ExtractResult::kFailed;
  }
  EntryWorkers workers(ctx.env(), kEntriesInFlight,
                       [zip](EntryJob* job) { CopyEntryData(zip, job); });
  bool failed = false;
  // Retires the oldest entry in flight once its copy is done (this thread copying others
  // meanwhile). False when none was in flight. After a failure every later entry
  // is abandoned, and the run said to have failed once nothing of them is left.
  auto retireOne = [&] {
    std::unique_ptr<EntryJob> job = workers.TakeWhenDone();
    if (!job) return false;
    const EntryResult result = RetireEntry(ctx, zip, job.get());
    if (result == EntryResult::kOk) {
      ++ctx.state.filesDone;
      ctx.ui().ProgressChanged();
      return true;
    }
    failed = true;
    while (std::unique_ptr<EntryJob> later = workers.TakeUncopied()) {
      AbandonEntry(ctx, zip, later.get());
    }
    // Cancel at the prompt has marked the run aborted itself, without a message.
    if (result != EntryResult::kCancelled) ReportError(ctx, "Failed to extract archive!");
    return true;
  };

  // Retires every entry in flight; false when one of them failed.
  const auto settle = [&] {
    while (!failed && retireOne()) {
    }
    return !failed;
  };
  const auto inFlight = [&](const std::string& fileKey) { return workers.Holds(fileKey); };

  bool cutShort = false;
  for (ZPOS64_T i = 0; i < global.number_entry && !failed; ++i) {
    // Entries retire only as the window fills (and where an entry must wait for those before it):
    // which entries a failure finds prepared after it depends on the archive alone.
    if (workers.Full()) retireOne();
    if (failed) break;
    auto job = std::make_unique<EntryJob>();
    // The question waits until every entry before it is done, so that it is never asked after an
    // entry that failed.
    if (BeginEntry(ctx, zip, *loop, job.get()) && !settle()) {
      AbandonEntry(ctx, zip, job.get());
      break;
    }
    if (!PrepareEntry(ctx, zip, loop, job.get(), settle, inFlight)) {
      AbandonEntry(ctx, zip, job.get());
      break;
    }
    const bool stop = job->result != EntryResult::kOk;
    workers.Add(std::move(job));
    if (stop) break;  // it fails when it retires
    // An entry the directory lists but that cannot be reached means a damaged archive: the rest of
    // the package would be missing without a word.
    if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
      cutShort = true;
      break;
    }
  }
  if (!settle()) return ExtractResult::kFailed;
  if (cutShort) {
    ReportError(ctx, "Failed to extract archive!");
    return ExtractResult::kFailed;
  }
  return ExtractResult::kDone;
}

SingleFileResult ExtractNamedEntry(InstallContext& ctx, unzFile zip, const char* name) {
  if (unzLocateFile(zip, name, kCaseInsensitive) != UNZ_OK) return SingleFileResult::kNotFound;
  EntryLoop loop;
  loop.overwriteAll = true;
  if (ExtractCurrentEntry(ctx, zip, &loop) != EntryResult::kOk) {
    ReportError(ctx, "Failed to extract file %s", name);
    return SingleFileResult::kFailed;
  }
  return SingleFileResult::kExtracted;
}

}  // namespace

ExtractResult ExtractPackage(InstallContext& ctx) {
  unzFile zip = OpenPackageZip(ctx.state);
  if (zip == nullptr) {
    // A truncated or damaged installer: the package cannot be installed.
    ReportError(ctx, "Failed to extract archive!");
    return ExtractResult::kFailed;
  }
  // Unattended, the prompt answers All without showing anything, so comparing dates could not
  // change what is written: the switch starts set and no file is looked at first.
  EntryLoop loop;
  loop.overwriteAll = ctx.state.unattended;
  const ExtractResult result = ExtractAllEntries(ctx, zip, &loop);
  unzClose(zip);
  return result;
}

SingleFileResult ExtractSingleFile(InstallContext& ctx, const char* name) {
  InstallState& s = ctx.state;
  s.singleFileMode = true;
  ChangeToBootRoot(ctx);
  ctx.env().DeleteFile(name);
  if (OpenPackageArchive(ctx, 0) == 0) {
    s.singleFileMode = false;
    return SingleFileResult::kNoArchive;
  }
  SingleFileResult result = SingleFileResult::kFailed;
  if (unzFile zip = OpenPackageZip(s)) {
    result = ExtractNamedEntry(ctx, zip, name);
    unzClose(zip);
  }
  s.singleFileMode = false;
  return result;
}

void ChangeToBootRoot(InstallContext& ctx) {
  std::string root = ExpandVariables(ctx.state, "%BOOTDRIVE%:\\");
  if (root.size() > 3 && root.back() == '\\') root.pop_back();
  ChangeDriveAndDirectory(ctx.env(), platform::UpperAscii(root));
}

void ChangeDriveAndDirectory(platform::Env& env, const std::string& path) {
  if (path.empty()) return;
  env.SetDefaultDisk(static_cast<uint32_t>(static_cast<unsigned char>(path[0])) - 64);
  env.SetCurrentDir(path);
}

}  // namespace quarix
