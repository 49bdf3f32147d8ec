// Helpers for end-to-end tests: running the built programs, machines made with quarix-machine,
// installers built with quarix-pack, and finding a machine's files from the host.
//
// Helpers that "assert" record a GoogleTest failure and then throw std::runtime_error, so the test
// that called them stops there (GoogleTest reports the exception as a failure too). All helpers may
// be called from the test's main thread only.
#ifndef QUARIX_TESTING_PROGRAMS_H_
#define QUARIX_TESTING_PROGRAMS_H_

#include <map>
#include <string>
#include <vector>

#include "testing/host_files.h"
#include "testing/temp_dir.h"

namespace quarix::testing {

// The build folder (where the programs are) and the source folder (fixtures, demo/).
std::string BuildDir();
std::string SourceDir();

// Runs `quarix-machine init DIR initArgs...` (e.g. {"--os", "warp3", "--fixpak", "32"}); asserts
// that it succeeds. Returns DIR.
std::string MakeMachine(const std::string& dir, const std::vector<std::string>& initArgs = {});

// Runs `quarix-machine set DIR KEY VALUE`; asserts that it succeeds.
void SetMachineKey(const std::string& dir, const std::string& key, const std::string& value);

// The desktop objects of machine DIR as `quarix-machine desktop DIR` lists them; asserts that it
// succeeds.
std::string MachineDesktop(const std::string& dir);

struct RunResult {
  int exitCode = -1;  // the process's exit code; 128 + signal when a signal ended it
  std::string out, err;
};

// The environment for a child process: ours, with the names of `env` replaced or added. envp()
// is the null-terminated array execve and posix_spawn take, valid while the object lives.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::map<std::string, std::string>& env);
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;
  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Runs argv[0] (a path) with the arguments argv[1..], the current environment plus `env` (entries
// replace variables of the same name), stdin from /dev/null, and captures stdout and stderr. A
// program still running after timeoutSeconds is killed, and the test fails.
RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 120);

// Writes DIR/manifest.toml and runs `quarix-pack build DIR/manifest.toml -o DIR/setup.exe` with
// packArgs after it (e.g. {"--sign", KEY}); asserts that it succeeds. Package paths in the manifest
// are relative to DIR. Returns the installer's path.
std::string BuildInstaller(const std::string& dir, const std::string& manifestToml,
                           const std::vector<std::string>& packArgs = {});

// Runs an installer on a machine: QUARIX_MACHINE=machine, and
// QUARIX_DISPLAY=none unless env names a display.
RunResult RunInstaller(const std::string& exe, const std::string& machine,
                       const std::vector<std::string>& args,
                       std::map<std::string, std::string> env = {});

// Host path of an OS/2 path ("C:\OS2\INSTALL\QUARIX.LOG") in a machine folder. Existing components
// are matched without regard to case; the rest is appended as given, so the result also names files
// that do not exist (yet).
std::string MachineFile(const std::string& machine, const std::string& os2Path);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_PROGRAMS_H_
