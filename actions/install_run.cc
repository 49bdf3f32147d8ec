#include "actions/install_run.h"

#include <algorithm>
#include <string>

#include "actions/command_session.h"
#include "core/exit_codes.h"
#include "core/install_log.h"
#include "core/install_state.h"
#include "core/install_ui.h"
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

int SelectedPackages() {
  const InstallState& s = State();
  const int count = std::min<int>(s.header.packageCount, kMaxPackages);
  int selected = 0;
  for (int i = 0; i < count; ++i) selected += s.packageSelected[i] ? 1 : 0;
  return selected;
}

// Opens the log and writes the section header, and the "<Keeping>" record of a run that will
// write files: what it replaces is kept (payload/file_keeper.h). False after the message when
// either fails: an installation that cannot be recorded must not begin.
bool OpenLogSection() {
  InstallState& s = State();
  const bool opened =
      s.logFile.Open(s.logPath) == platform::NO_ERROR &&
      s.logFile.Write(kLogSectionHeader, s.header.productName.c_str(), s.header.version.c_str()) &&
      (!s.unattended || s.logFile.Write(kLogUnattended));
  if (!opened) {
    ReportError("Log file \"%s\" open failed! Installation aborted!", s.logPath.c_str());
    return false;
  }
  // A "<Keeping>" record that fails leaves the log failed: every record after it fails too, so
  // nothing is replaced, and the run reports the log at its end.
  if (SelectedPackages() > 0) BeginKeeping();
  return true;
}

// Creates installPath component by component; records only what is created now. The drive root is
// never created.
void CreateBaseDirectory() {
  InstallState& s = State();
  std::string work = s.installPath.substr(0, kWorkingPathSize - 1);
  if (work.size() <= 3) return;
  // A record that fails leaves the log failed; the run reports it at its end.
  for (size_t i = 3; i < work.size(); ++i) {
    if (work[i] != '\\') continue;
    const std::string prefix = work.substr(0, i);
    if (CreateRecordedDir(prefix) == platform::NO_ERROR) {
      s.logFile.Write(kLogNewDir, prefix.c_str());
    }
  }
  if (CreateRecordedDir(work) == platform::NO_ERROR) s.logFile.Write(kLogNewDir, work.c_str());
}

// Upper-cases the drive letter and makes installPath the current drive and directory: entries
// outside the user directory are extracted relative to it.
void EnterBaseDirectory() {
  InstallState& s = State();
  std::string& path = s.installPath;
  if (!path.empty()) path[0] = platform::ToUpperAscii(path[0]);
  if (path.size() > 2 && path[1] == ':' && path[2] == '\\') {
    platform::Os().SetDefaultDisk(static_cast<uint32_t>(static_cast<unsigned char>(path[0])) - 64);
  }
  platform::Os().SetCurrentDir(path);
}

// 0, or kExitNoMarker when a selected package's marker is missing.
int ExtractSelectedPackages() {
  InstallState& s = State();
  const int count = std::min<int>(s.header.packageCount, kMaxPackages);
  if (SelectedPackages() == 0) ShowMessage("No packages selected for installation!");
  for (int i = 0; i < count; ++i) {
    if (!s.packageSelected[i]) continue;
    if (OpenPackageArchive(i) == 0) return kExitNoMarker;
    Ui().PackageStarted();
    // The outcome shows in installPhase and errorFlag; later packages are still extracted.
    ExtractPackage();
  }
  return 0;
}

void ReportOutcome() {
  InstallState& s = State();
  // A record that could not be written and that no failed entry has reported yet: the log does not
  // match the disk, so the run cannot count as finished.
  if (s.logFile.failed() && s.installPhase != kPhaseAborted) ReportLogWriteFailure();
  if (s.installPhase == kPhaseAborted) {
    ReportError("User aborted installation!");
  } else if (s.errorFlag == kErrorReported) {
    ReportError("Error unpacking files, Installer may be corrupt!");
  }
  if (s.installPhase != kPhaseAborted) s.installPhase = kPhaseFinished;
}

void RunSetupCommand() {
  InstallState& s = State();
  const std::string parameters = ExpandVariables(s.unattended ? product::kSetupParametersUnattended
                                                              : product::kSetupParametersWizard);
  RunCommandSession(parameters.c_str());
}

}  // namespace

int RunInstall() {
  InstallState& s = State();
  Ui().RunStarted();
  // The wizard marks the run as installing before its thread starts, so Exit may already have
  // asked for the abort by now; that request stands.
  int phase = s.installPhase.load();
  while (phase != kPhaseAborted && !s.installPhase.compare_exchange_weak(phase, kPhaseInstalling)) {
  }
  // One installation at a time: a section of the log must hold this run's records alone, and the
  // CONFIG.SYS lines and desktop objects that follow it must be this run's.
  if (const platform::ApiRet rc = s.installLock.Acquire([] { Ui().WaitingForInstallation(); });
      rc != platform::NO_ERROR) {
    ReportError("Could not lock the installation on this machine (error %u). Installation aborted!",
                rc);
    return kExitSystem;
  }
  if (!OpenLogSection()) {
    s.installLock.Release();
    return kExitSystem;
  }
  CreateBaseDirectory();
  EnterBaseDirectory();
  if (const int exitCode = ExtractSelectedPackages(); exitCode != 0) {
    s.installLock.Release();
    return exitCode;
  }
  ReportOutcome();

  ChangeDriveAndDirectory(ExpandVariables(product::kSetupDirectory));
  // After every run, finished or aborted, and before CONFIG.SYS is edited.
  platform::Os().CopyFile(s.configSysPath, s.configBackupPath, platform::DCPY_EXISTING);
  if (s.runSetup && s.installPhase == kPhaseFinished) RunSetupCommand();

  Ui().RunDone();
  return 0;
}

bool IsProductRuntimeLoaded() {
  platform::ModuleHandle handle = 0;
  return platform::Os().QueryModuleHandle(product::kRuntimeModule, &handle) == platform::NO_ERROR;
}

}  // namespace quarix
