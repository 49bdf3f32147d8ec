#include "payload/extract.h"

#include <string>

#include "core/install_context.h"
#include "core/messages.h"
#include "core/variables.h"
#include "payload/archive.h"
#include "payload/extract_entry.h"
#include "platform/env.h"
#include "platform/text.h"
#include "unzip.h"

namespace quarix {

namespace {

// minizip's name comparison without regard to case (A-Z and a-z folded).
constexpr int kCaseInsensitive = 2;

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
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    const EntryResult result = ExtractCurrentEntry(ctx, zip, loop);
    if (result != EntryResult::kOk) {
      // Cancel at the prompt has marked the run aborted itself, without a message.
      if (result != EntryResult::kCancelled) ReportError(ctx, "Failed to extract archive!");
      return ExtractResult::kFailed;
    }
    ++ctx.state.filesDone;
    ctx.ui().ProgressChanged();
    // An entry the directory lists but that cannot be reached means a damaged archive: the rest of
    // the package would be missing without a word.
    if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
      ReportError(ctx, "Failed to extract archive!");
      return ExtractResult::kFailed;
    }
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
