#include "testing/installer.h"

#include <cstdio>

#include "core/install_state.h"
#include "payload/extract.h"
#include "testing/host_files.h"

namespace quarix::testing {

LogCapture::LogCapture() : path_(dir_.path + "/QUARIX.LOG") {
  platform::File file;
  if (platform::OpenHostFile(path_, "ab", &file) != platform::NO_ERROR)
    Fail("cannot open " + path_);
  State().logFile.Attach(std::move(file));
}

LogCapture::~LogCapture() { State().logFile.Close(); }

std::string LogCapture::Text() const { return ReadHostFile(path_); }

LoggedMachine::LoggedMachine(const MachineOptions& options) : ScopedMachine(options) {
  ResetState();
  log_ = std::make_unique<LogCapture>();
}

LoggedMachine::~LoggedMachine() { log_.reset(); }

InstallerMachine::InstallerMachine(const std::vector<Package>& packages,
                                   const MachineOptions& options)
    : LoggedMachine(options) {
  State().unattended = true;
  ChangeDriveAndDirectory("C:\\");
  SetPackages(packages);
}

InstallerMachine::~InstallerMachine() { State().exeFile.Close(); }

void InstallerMachine::SetPackages(const std::vector<Package>& packages,
                                   const std::string& headerText) {
  SetInstallerBytes(MakeInstallerBytes(packages, headerText));
}

void InstallerMachine::SetInstallerBytes(const std::string& bytes) {
  State().exeFile.Close();
  exePath_ = host() + "/setup.exe";
  WriteHostFile(exePath_, bytes);
  if (platform::OpenHostFile(exePath_, "rb", &State().exeFile) != platform::NO_ERROR) {
    Fail("cannot open " + exePath_);
  }
}

}  // namespace quarix::testing
