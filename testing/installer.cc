#include "testing/installer.h"

#include <cstdio>

#include "core/install_state.h"
#include "payload/extract.h"
#include "testing/host_files.h"

namespace quarix::testing {

LogCapture::LogCapture() : path_(dir_.path + "/QUARIX.LOG") {
  FILE* stream = std::fopen(path_.c_str(), "ab");
  if (stream == nullptr) Fail("cannot open " + path_);
  State().logFile.Attach(platform::File(stream));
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
  State().exeFile = platform::File(std::fopen(exePath_.c_str(), "rb"));
  if (!State().exeFile) Fail("cannot open " + exePath_);
}

}  // namespace quarix::testing
