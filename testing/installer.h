// Installer-level fixtures: a fresh InstallContext whose install log is a file the test reads back,
// and a machine with an installer of given packages open as exeFile.
//
//   InstallerMachine m({{.zip = MakeZip({{"USERDIR/a.txt", "A"}}), .entryCount = 1}});
//   m.state().packageSelected[0] = true;
//   RunInstall(m.ctx());
//   EXPECT_EQ(m.log().Text(), "...");
#ifndef QUARIX_TESTING_INSTALLER_H_
#define QUARIX_TESTING_INSTALLER_H_

#include <memory>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "testing/machine.h"
#include "testing/temp_dir.h"
#include "testing/zip.h"

namespace quarix::testing {

// Makes state.logFile an open log in a temporary host file, for the length of its life.
class LogCapture {
 public:
  explicit LogCapture(InstallState& state);
  ~LogCapture();  // closes the log if it is still the one attached
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Everything written to the log so far.
  std::string Text() const;
  const std::string& path() const { return path_; }

 private:
  InstallState& state_;
  TempDir dir_;
  std::string path_;
};

// A machine (bare unless the options say otherwise: C:\OS2\INSTALL and an empty C:\CONFIG.SYS) made
// the process's machine, with a fresh InstallContext whose log is captured.
class LoggedMachine : public ScopedMachine {
 public:
  explicit LoggedMachine(const MachineOptions& options = {.bare = true});
  ~LoggedMachine();

  // Host path of a name on drive C ("CONFIG.SYS", "OS2/INSTALL/QUARIX.LOG").
  std::string DriveC(const std::string& relative) const { return Host("C/" + relative); }
  LogCapture& log() { return *log_; }
  std::string LogText() const { return log_->Text(); }

  InstallContext& ctx() { return ctx_; }
  InstallState& state() { return ctx_.state; }

 private:
  InstallContext ctx_;
  std::unique_ptr<LogCapture> log_;
};

// A whole machine (ScopedMachine with `options`) with a fresh unattended InstallContext, the
// default paths, current directory C:\ and a captured log, and exeFile open on an installer made
// from `packages`.
class InstallerMachine : public LoggedMachine {
 public:
  explicit InstallerMachine(const std::vector<Package>& packages = {},
                            const MachineOptions& options = {});
  ~InstallerMachine();

  // Replaces exeFile with an installer made of these packages, or of these bytes.
  void SetPackages(const std::vector<Package>& packages,
                   const std::string& headerText = kTestHeaderText);
  void SetInstallerBytes(const std::string& bytes);

  const std::string& exePath() const { return exePath_; }

 private:
  std::string exePath_;
};

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_INSTALLER_H_
