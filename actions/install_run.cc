#include "actions/install_run.h"

#include <algorithm>
#include <string>

#include "actions/command_session.h"
#include "core/exit_codes.h"
#include "core/install_context.h"
#include "core/install_log.h"
#include "core/messages.h"
#include "core/product.h"
#include "core/variables.h"
#include "payload/archive.h"
#include "payload/directories.h"
#include "payload/extract.h"
#include "payload/file_keeper.h"
#include "platform/env.h"
#include "platform/text.h"

namespace quarix {

namespace {

// Working copy of installPath while its components are created.
constexpr size_t kWorkingPathSize = 1024;

int SelectedPackages(const InstallState& s) {
  const int count = std::min<int>(s.header.packageCount, kMaxPackages);
  int selected = 0;
  for (int i = 0; i < count; ++i) selected += s.packageSelected[i] ? 1 : 0;
  return selected;
}

// Opens the log and writes the section header, and the "<Keeping>" record of a run that will
// write files: what it replaces is kept (payload/file_keeper.h). False after the message when
// the log cannot be opened or the header written: an installation that cannot be recorded must not
// begin.
bool OpenLogSection(InstallContext& ctx) {
  InstallState& s = ctx.state;
  const bool opened =
      s.logFile.Open(s.logPath) == platform::NO_ERROR &&
      s.logFile.Write(kLogSectionHeader, s.header.productName.c_str(), s.header.version.c_str()) &&
      (!s.unattended || s.logFile.Write(kLogUnattended));
  if (!opened) {
    ReportError(ctx, "Log file \"%s\" open failed! Installation aborted!", s.logPath.c_str());
    return false;
  }
  // A "<Keeping>" record that fails leaves the log failed: every record after it fails too, so
  // nothing is replaced, and the run reports the log at its end.
  if (SelectedPackages(s) > 0) BeginKeeping(ctx);
  return true;
}

// Creates installPath component by component; records only what is created now. The drive root is
// never created.
void CreateBaseDirectory(InstallContext& ctx) {
  InstallState& s = ctx.state;
  std::string work = s.installPath.substr(0, kWorkingPathSize - 1);
  if (work.size() <= 3) return;
  // A record that fails leaves the log failed; the run reports it at its end.
  for (size_t i = 3; i < work.size(); ++i) {
    if (work[i] != '\\') continue;
    const std::string prefix = work.substr(0, i);
    if (CreateRecordedDir(ctx, prefix) == platform::NO_ERROR) {
      s.logFile.Write(kLogNewDir, prefix.c_str());
    }
  }
  if (CreateRecordedDir(ctx, work) == platform::NO_ERROR) s.logFile.Write(kLogNewDir, work.c_str());
}

// Upper-cases the drive letter and makes installPath the current drive and directory: entries
// outside the user directory are extracted relative to it.
void EnterBaseDirectory(InstallContext& ctx) {
  InstallState& s = ctx.state;
  std::string& path = s.installPath;
  if (!path.empty()) path[0] = platform::ToUpperAscii(path[0]);
  if (path.size() > 2 && path[1] == ':' && path[2] == '\\') {
    ctx.env().SetDefaultDisk(static_cast<uint32_t>(static_cast<unsigned char>(path[0])) - 64);
  }
  ctx.env().SetCurrentDir(path);
}

// kNormal, or kNoMarker when a selected package's marker is missing.
ExitCode ExtractSelectedPackages(InstallContext& ctx) {
  InstallState& s = ctx.state;
  const int count = std::min<int>(s.header.packageCount, kMaxPackages);
  if (SelectedPackages(s) == 0) ShowMessage(ctx, "No packages selected for installation!");
  for (int i = 0; i < count; ++i) {
    if (!s.packageSelected[i]) continue;
    if (OpenPackageArchive(ctx, i) == 0) return ExitCode::kNoMarker;
    ctx.ui().PackageStarted();
    // The outcome shows in installPhase and errorFlag; later packages are still extracted.
    (void)ExtractPackage(ctx);
  }
  return ExitCode::kNormal;
}

void ReportOutcome(InstallContext& ctx) {
  InstallState& s = ctx.state;
  // A record that could not be written and that no failed entry has reported yet: the log does not
  // match the disk, so the run cannot count as finished.
  if (s.logFile.failed() && s.installPhase != InstallPhase::kAborted) ReportLogWriteFailure(ctx);
  if (s.installPhase == InstallPhase::kAborted) {
    ReportError(ctx, "User aborted installation!");
  } else if (s.errorFlag == ErrorFlag::kReported) {
    ReportError(ctx, "Error unpacking files, Installer may be corrupt!");
  }
  if (s.installPhase != InstallPhase::kAborted) s.installPhase = InstallPhase::kFinished;
}

void RunSetupCommand(InstallContext& ctx) {
  InstallState& s = ctx.state;
  const std::string parameters = ExpandVariables(
      s, s.unattended ? product::kSetupParametersUnattended : product::kSetupParametersWizard);
  RunCommandSession(ctx, parameters.c_str());
}

}  // namespace

ExitCode RunInstall(InstallContext& ctx) {
  InstallState& s = ctx.state;
  ctx.ui().RunStarted();
  // The wizard marks the run as installing before its thread starts, so Exit may already have
  // asked for the abort by now; that request stands.
  InstallPhase phase = s.installPhase.load();
  while (phase != InstallPhase::kAborted &&
         !s.installPhase.compare_exchange_weak(phase, InstallPhase::kInstalling)) {
  }
  // One installation at a time: a section of the log must hold this run's records alone, and the
  // CONFIG.SYS lines and desktop objects that follow it must be this run's.
  if (const platform::ApiRet rc =
          s.installLock.Acquire([&ctx] { ctx.ui().WaitingForInstallation(); });
      rc != platform::NO_ERROR) {
    ReportError(ctx,
                "Could not lock the installation on this machine (error %u). Installation aborted!",
                rc);
    return ExitCode::kSystem;
  }
  if (!OpenLogSection(ctx)) {
    s.installLock.Release();
    return ExitCode::kSystem;
  }
  CreateBaseDirectory(ctx);
  EnterBaseDirectory(ctx);
  if (const ExitCode outcome = ExtractSelectedPackages(ctx); outcome != ExitCode::kNormal) {
    s.installLock.Release();
    return outcome;
  }
  ReportOutcome(ctx);

  ChangeDriveAndDirectory(ctx.env(), ExpandVariables(s, product::kSetupDirectory));
  // After every run, finished or aborted, and before CONFIG.SYS is edited.
  ctx.env().CopyFile(s.configSysPath, s.configBackupPath, platform::DCPY_EXISTING);
  if (s.runSetup && s.installPhase == InstallPhase::kFinished) RunSetupCommand(ctx);

  ctx.ui().RunDone();
  return ExitCode::kNormal;
}

bool IsProductRuntimeLoaded() {
  platform::ModuleHandle handle = 0;
  return platform::Os().QueryModuleHandle(product::kRuntimeModule, &handle) == platform::NO_ERROR;
}

}  // namespace quarix
