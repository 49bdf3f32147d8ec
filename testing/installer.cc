#include "testing/installer.h"

#include <cstdio>

#include "payload/extract.h"
#include "testing/host_files.h"

namespace quarix::testing {

LogCapture::LogCapture(InstallState& state) : state_(state), path_(dir_.path + "/QUARIX.LOG") {
  platform::File file;
  // Mode "ab" creates the file if it is missing and sends every write to its end.
  if (platform::OpenHostFile(path_, "ab", &file) != platform::NO_ERROR)
    Fail("cannot open " + path_);
  state_.logFile.Attach(std::move(file));
}

LogCapture::~LogCapture() { state_.logFile.Close(); }

std::string LogCapture::Text() const { return ReadHostFile(path_); }

LoggedMachine::LoggedMachine(const MachineOptions& options) : ScopedMachine(options) {
  // ctx_ is declared before log_, so it is fully built by the time the capture attaches to its
  // state.
  log_ = std::make_unique<LogCapture>(ctx_.state);
}

// The capture's destructor, which closes logFile, runs here, while ctx_ still exists.
LoggedMachine::~LoggedMachine() { log_.reset(); }

InstallerMachine::InstallerMachine(const std::vector<Package>& packages,
                                   const MachineOptions& options)
    : LoggedMachine(options) {
  state().unattended = true;
  ChangeDriveAndDirectory(ctx().env(), "C:\\");
  SetPackages(packages);
}

InstallerMachine::~InstallerMachine() { state().exeFile.Close(); }

void InstallerMachine::SetPackages(const std::vector<Package>& packages,
                                   const std::string& headerText) {
  SetInstallerBytes(MakeInstallerBytes(packages, headerText));
}

void InstallerMachine::SetInstallerBytes(const std::string& bytes) {
  // The old handle is closed before the file at the same path is rewritten and reopened.
  state().exeFile.Close();
  exePath_ = host() + "/setup.exe";
  WriteHostFile(exePath_, bytes);
  if (platform::OpenHostFile(exePath_, "rb", &state().exeFile) != platform::NO_ERROR) {
    Fail("cannot open " + exePath_);
  }
}

}  // namespace quarix::testing
