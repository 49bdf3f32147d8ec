#include "actions/install_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actions/command_session.h"
#include "actions/install_log.h"
#include "actions/run_window.h"
#include "core/install_state.h"
#include "core/messages.h"
#include "core/variables.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/paths.h"

namespace quarix {

namespace {

// Working copy of installPath while its components are created.
constexpr size_t kWorkingPathSize = 1024;

void OpenLogSection() {
  InstallState& s = State();
  s.logFile = platform::Files().Open(s.logPath, "ab");
  if (s.logFile == nullptr) {
    ReportError("Log file \"%s\" open failed! Installation aborted!",
                s.logPath.c_str());
    std::exit(1);
  }
  std::fprintf(s.logFile, kLogSectionHeader, s.header.productName.c_str(),
               s.header.version.c_str());
  if (s.unattended) std::fputs(kLogUnattended, s.logFile);
}

// Creates installPath component by component; records only what is created now.
// The drive root is never created.
void CreateBaseDirectory() {
  InstallState& s = State();
  std::string work = s.installPath.substr(0, kWorkingPathSize - 1);
  if (work.size() <= 3) return;
  platform::FileSystem& files = platform::Files();
  for (size_t i = 3; i < work.size(); ++i) {
    if (work[i] != '\\') continue;
    const std::string prefix = work.substr(0, i);
    if (files.CreateDir(prefix) == platform::NO_ERROR) {
      std::fprintf(s.logFile, kLogNewDir, prefix.c_str());
    }
  }
  if (files.CreateDir(work) == platform::NO_ERROR) {
    std::fprintf(s.logFile, kLogNewDir, work.c_str());
  }
}

// Upper-cases the drive letter and makes installPath the current drive and
// directory: entries outside the user directory are extracted relative to it.
void EnterBaseDirectory() {
  InstallState& s = State();
  std::string& path = s.installPath;
  if (!path.empty() && path[0] >= 'a' && path[0] <= 'z')
    path[0] = static_cast<char>(path[0] - 32);
  if (path.size() > 2 && path[1] == ':' && path[2] == '\\') {
    platform::SetDefaultDisk(
        static_cast<uint32_t>(static_cast<unsigned char>(path[0])) - 64);
  }
  platform::SetCurrentDir(path);
}

void ExtractSelectedPackages() {
  InstallState& s = State();
  const int count = std::min<int>(s.header.packageCount, kMaxPackages);
  int selected = 0;
  for (int i = 0; i < count; ++i) selected += s.packageSelected[i] ? 1 : 0;
  if (selected == 0) ShowMessage("No packages selected for installation!");
  for (int i = 0; i < count; ++i) {
    if (!s.packageSelected[i]) continue;
    OpenPackageArchive(i);
    if (s.unattended) {
      ShowMessage("Installing files...");
    } else {
      ShowRunStatus();
    }
    // The outcome shows in installPhase and errorFlag; later packages are still
    // extracted.
    ExtractPackage();
  }
}

void ReportOutcome() {
  InstallState& s = State();
  if (s.installPhase == kPhaseAborted) {
    ReportError("User aborted installation!");
  } else if (s.errorFlag == kErrorReported) {
    ReportError("Error unpacking files, Installer may be corrupt!");
  }
  if (s.installPhase != kPhaseAborted) s.installPhase = kPhaseFinished;
}

void RunSetupCommand() {
  InstallState& s = State();
  const std::string parameters =
      ExpandVariables(s.unattended ? "/c %USERPATH%\\disk\\setup.cmd qeb /u"
                                   : "/c %USERPATH%\\disk\\setup.cmd qeb ");
  RunCommandSession(parameters.c_str());
}

}  // namespace

void RunInstall() {
  InstallState& s = State();
  if (!s.unattended) BeginRunThread();
  s.installPhase = kPhaseInstalling;
  OpenLogSection();
  CreateBaseDirectory();
  EnterBaseDirectory();
  ExtractSelectedPackages();
  ReportOutcome();

  ChangeDriveAndDirectory(ExpandVariables("%USERPATH%\\disk"));
  // After every run, finished or aborted, and before CONFIG.SYS is edited.
  platform::Files().Copy(s.configSysPath, s.configBackupPath,
                         platform::DCPY_EXISTING);
  if (s.runSetup && s.installPhase == kPhaseFinished) RunSetupCommand();

  if (!s.unattended) EndRunThread();
}

bool IsProductRuntimeLoaded() {
  platform::ModuleHandle handle = 0;
  return platform::Mods().QueryModuleHandle("QEBPMI.DLL", &handle) ==
         platform::NO_ERROR;
}

}  // namespace quarix
