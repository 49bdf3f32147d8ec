/*
 * Sets up a ScopedMachine in its TempDir, either as a bare tree made here or through
 * platform::InitMachine from the options. It then appends options.ini to machine.ini and, last,
 * makes the folder the process's machine with UseMachine. The helpers map relative or OS/2 paths
 * to host paths under root_, and read, write, check or create folders there.
 */
#include "testing/machine.h"

#include <filesystem>

#include "platform/machine.h"
#include "platform/paths.h"
#include "testing/host_files.h"

namespace quarix::testing {

// dir_ is declared before root_, so dir_.path exists when root_ is built from it.
ScopedMachine::ScopedMachine(const MachineOptions& options) : root_(dir_.path + "/machine") {
  std::string error;
  if (options.bare) {
    std::error_code ec;
    std::filesystem::create_directories(root_ + "/C/OS2/INSTALL", ec);
    if (ec) Fail("cannot make " + root_ + ": " + ec.message());
    // The bare tree also gets an empty machine.ini, so the ini step below has a file to read and
    // append to.
    WriteHostFile(root_ + "/machine.ini", "");
    WriteHostFile(root_ + "/C/CONFIG.SYS", "");
  } else {
    platform::MachineInitOptions init;
    init.drives = options.drives;
    init.boot = options.boot;
    init.os = options.os;
    init.fixpak = options.fixpak;
    init.fpk = options.fpk;
    if (!platform::InitMachine(root_, init, &error)) Fail(error);
  }
  if (!options.ini.empty()) {
    // The extra lines go after whatever the bare setup or InitMachine wrote.
    WriteHostFile(root_ + "/machine.ini", ReadHostFile(root_ + "/machine.ini") + options.ini);
  }
  // UseMachine is called only once every file it may read is in place.
  if (!platform::UseMachine(root_, &error)) Fail(error);
}

// The process keeps using the folder's machine until the next test makes its own; its calls then
// fail on the missing folder, as they would on a machine that went away.
ScopedMachine::~ScopedMachine() = default;

std::string ScopedMachine::HostOf(const std::string& os2Path) const {
  std::string host;
  // ResolvePath's result is not checked; the host path is whatever the call left in `host`.
  platform::ResolvePath(os2Path, &host);
  return host;
}

void ScopedMachine::Write(const std::string& relative, const std::string& content) const {
  WriteHostFile(Host(relative), content);
}

std::string ScopedMachine::Read(const std::string& relative) const {
  return ReadHostFile(Host(relative));
}

bool ScopedMachine::Exists(const std::string& relative) const {
  return HostFileExists(Host(relative));
}

void ScopedMachine::MakeFolder(const std::string& relative) const {
  std::error_code ec;
  std::filesystem::create_directories(Host(relative), ec);
  if (ec) Fail("cannot make " + Host(relative) + ": " + ec.message());
}

}  // namespace quarix::testing
