// What the fuzz targets share: a host folder that holds every throw-away folder of the process,
// the check that the code under test writes nothing outside its machine's drives, and the plain
// ways of cutting one fuzz input into parts.
//
// Threads: the targets run every input on libFuzzer's one thread; nothing here is thread-safe.
// Failure: a broken invariant ends the process with abort() after one line on standard error, so
// that libFuzzer saves the input as a crash.
#ifndef QUARIX_FUZZ_SANDBOX_H_
#define QUARIX_FUZZ_SANDBOX_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "testing/machine.h"

namespace quarix::fuzz {

// A fresh host folder made TMPDIR on first use, so that every temporary folder of the test kit
// (machines, captured logs, installer files) lands inside it; removed when the process exits.
const std::string& SandboxRoot();

// Prints "fuzz: <what>" and aborts.
[[noreturn]] void Fatal(const std::string& what);

// The machine of a target, made once for the process (as `options` say) and made the process's
// machine. A fresh machine per input would cost a folder tree each time and keep a record of every
// machine ever used in the platform layer; instead Reset() puts the drive folders back as they were
// made, so that no input sees what an earlier one left behind.
class FuzzMachine {
 public:
  // files: host files to add (path relative to the machine folder, content) before the drive
  // folders are taken as they are to be put back; a file on a new drive letter makes that drive.
  explicit FuzzMachine(const quarix::testing::MachineOptions& options,
                       const std::vector<std::pair<std::string, std::string>>& files = {});
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;

  // Drive folders as made, and current drive and directories as at start-up (each input makes a
  // fresh InstallContext of its own).
  void Reset();
  const quarix::testing::ScopedMachine& machine() const { return machine_; }
  const std::string& root() const { return machine_.root(); }

 private:
  quarix::testing::ScopedMachine machine_;
  std::string pristine_;  // a copy of the drive folders as made
  std::vector<std::string> drives_;
};

// Guards one input's run against writes outside the machine. While it lives it is the process's
// Env: every call that writes, deletes, renames or changes a file must name a path that resolves
// into a drive folder of the machine (it aborts at the call otherwise). Check() then compares the
// host folder SandboxRoot() with the picture taken at construction and aborts when anything
// outside the drive folders and the allowed paths was made, removed or changed, however it got
// there. Construct it after the machine and the test kit's files are in place, and call Check()
// before they go.
class WriteGuard : public platform::EnvWrapper {
 public:
  // machineRoot: the machine folder (ScopedMachine::root()). allowed: host paths that may change
  // (a file, or a folder with everything in it), such as the test kit's captured install log.
  WriteGuard(std::string machineRoot, std::vector<std::string> allowed = {});
  ~WriteGuard() override;

  void Check() const;

  platform::ApiRet OpenFile(const std::string& path, const char* mode,
                            platform::File* file) override;
  platform::ApiRet DeleteFile(const std::string& path) override;
  platform::ApiRet CopyFile(const std::string& from, const std::string& to,
                            uint32_t option) override;
  platform::ApiRet MoveReplace(const std::string& from, const std::string& to) override;
  platform::ApiRet CreateDir(const std::string& path) override;
  platform::ApiRet SetFileTimes(const std::string& path, time_t accessTime,
                                time_t modificationTime) override;
  platform::ApiRet SetReadOnly(const std::string& path, bool readOnly) override;
  platform::ApiRet ReplaceModule(const std::string& path) override;

 private:
  struct Entry {
    int type = 0;  // 1 file, 2 folder, 3 other
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const Entry&) const = default;
  };
  using Picture = std::map<std::string, Entry>;

  // Aborts when path (an OS/2 path) resolves outside every drive folder of the machine.
  void Expect(const char* call, const std::string& path) const;
  bool IsDriveFolder(const std::string& host) const;
  bool IsAllowed(const std::string& host) const;
  Picture Take() const;

  std::string machineRoot_;
  std::vector<std::string> allowed_;
  Picture before_;
  std::optional<platform::ScopedEnv> scope_;
};

// The bytes before the first occurrence of separator, and in *rest the bytes after it; without a
// separator all of data and an empty *rest.
std::string_view CutAt(std::string_view data, std::string_view separator, std::string_view* rest);

// data cut at every occurrence of separator (one part more than there are separators).
std::vector<std::string_view> SplitAll(std::string_view data, std::string_view separator);

}  // namespace quarix::fuzz

#endif  // QUARIX_FUZZ_SANDBOX_H_
