/*
 * Sets up what the fuzz targets share on the host: a temporary sandbox folder made on first use,
 * exported as TMPDIR and removed at exit; a machine whose drive folders are copied aside once and
 * copied back before each input; and a guard that both checks each writing call's path and
 * compares snapshots of the whole sandbox taken before and after a run. Every path is compared in
 * canonical form, so links and ".." are judged as the host will follow them. CutAt and SplitAll
 * split raw fuzz input into parts.
 */
#include "fuzz/sandbox.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "testing/temp_dir.h"

namespace quarix::fuzz {

namespace fs = std::filesystem;

namespace {

void RemoveSandbox() { quarix::testing::RemoveTree(SandboxRoot()); }

// The '/' test keeps a sibling with a longer name out: with folder "/s/m/C", "/s/m/C/x" and
// "/s/m/C" match but "/s/m/CD" does not.
bool StartsWithFolder(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

// The host path as the host will follow it: symbolic links of the existing part resolved, "." and
// ".." of the rest taken out.
std::string Canonical(const std::string& host) {
  std::error_code ec;
  // weakly_canonical resolves links only in the part that exists; if it reports an error, the
  // lexical form at least drops "." and "..", though without resolving links.
  fs::path path = fs::weakly_canonical(fs::path(host), ec);
  if (ec) path = fs::path(host).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The options as given, once SandboxRoot() is TMPDIR, so that the machine is made inside it.
const quarix::testing::MachineOptions& InSandbox(const quarix::testing::MachineOptions& options) {
  // Called only for its side effect: TMPDIR must point into the sandbox before machine_ is built
  // in FuzzMachine's initializer list.
  SandboxRoot();
  return options;
}

}  // namespace

void Fatal(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  abort();
}

const std::string& SandboxRoot() {
  // The lambda runs once per process; mkdtemp fills in the XXXXXX of the buffer in place, and the
  // made folder is stored in canonical form so later prefix tests match resolved paths.
  static const std::string root = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quarix-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fatal("cannot make " + pattern);
    std::string made = Canonical(buffer.data());
    if (setenv("TMPDIR", made.c_str(), 1) != 0) Fatal("cannot set TMPDIR");
    return made;
  }();
  static const bool registered = std::atexit(RemoveSandbox) == 0;
  (void)registered;
  return root;
}

FuzzMachine::FuzzMachine(const quarix::testing::MachineOptions& options,
                         const std::vector<std::pair<std::string, std::string>>& files)
    : machine_(InSandbox(options)), pristine_(machine_.host() + "/pristine") {
  // Files are written before the drives are scanned, so a file on a new letter adds that drive to
  // drives_ and to the pristine copy.
  for (const auto& [relative, content] : files) machine_.Write(relative, content);
  std::error_code ec;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive(1, letter);
    if (!fs::is_directory(machine_.Host(drive), ec)) continue;
    drives_.push_back(drive);
    fs::create_directories(pristine_, ec);
    // Each drive goes to pristine_/<letter>; any copy error ends the process, since Reset could
    // not restore that drive.
    fs::copy(machine_.Host(drive), pristine_ + "/" + drive, fs::copy_options::recursive, ec);
    if (ec) Fatal("cannot copy drive " + drive + ": " + ec.message());
  }
}

void FuzzMachine::Reset() {
  for (const std::string& drive : drives_) {
    // Removing the whole drive tree before the copy undoes files the last input made, changed or
    // deleted, not only the ones it changed.
    quarix::testing::RemoveTree(machine_.Host(drive));
    std::error_code ec;
    fs::copy(pristine_ + "/" + drive, machine_.Host(drive), fs::copy_options::recursive, ec);
    if (ec) Fatal("cannot restore drive " + drive + ": " + ec.message());
  }
  platform::ResetCurrentDirectories();
}

WriteGuard::WriteGuard(std::string machineRoot, std::vector<std::string> allowed)
    : machineRoot_(Canonical(machineRoot)) {
  for (const std::string& path : allowed) allowed_.push_back(Canonical(path));
  // The picture is taken before the guard becomes the Env, and it is the baseline every later
  // Check compares against.
  before_ = Take();
  scope_.emplace(this);
}

WriteGuard::~WriteGuard() = default;

bool WriteGuard::IsDriveFolder(const std::string& host) const {
  // MACHINE/C, MACHINE/D, ...: one upper-case letter directly under the machine folder.
  if (host.size() != machineRoot_.size() + 2 || !StartsWithFolder(host, machineRoot_)) return false;
  const char letter = host.back();
  return letter >= 'A' && letter <= 'Z';
}

bool WriteGuard::IsAllowed(const std::string& host) const {
  for (const std::string& folder : allowed_) {
    if (StartsWithFolder(host, folder)) return true;
  }
  return false;
}

void WriteGuard::Expect(const char* call, const std::string& path) const {
  std::string host;
  // A path that does not resolve is refused by the layer itself: nothing is written.
  if (platform::ResolvePath(path, &host) != platform::NO_ERROR) return;
  const std::string canonical = Canonical(host);
  // The first root+2 characters must be a drive folder, and the path must end there or go on with
  // '/': "/s/m/C/X.TXT" passes through "/s/m/C", while "/s/m/CX" fails.
  if (canonical.size() >= machineRoot_.size() + 2 &&
      IsDriveFolder(canonical.substr(0, machineRoot_.size() + 2)) &&
      (canonical.size() == machineRoot_.size() + 2 || canonical[machineRoot_.size() + 2] == '/')) {
    return;
  }
  Fatal(std::string(call) + "(\"" + path + "\") reaches " + canonical +
        ", outside the machine's drives " + machineRoot_);
}

WriteGuard::Picture WriteGuard::Take() const {
  Picture picture;
  std::error_code ec;
  // The walk covers all of SandboxRoot, not only the machine; an iteration error stops the loop
  // and aborts below.
  for (auto it = fs::recursive_directory_iterator(SandboxRoot(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string path = it->path().string();
    std::error_code ignored;
    // symlink_status makes a link count as type 3 rather than as its target.
    const fs::file_status status = it->symlink_status(ignored);
    Entry entry;
    if (IsAllowed(path)) {
      // Free to come, change and go.
      if (it->is_directory(ignored)) it.disable_recursion_pending();
      continue;
    }
    // A drive folder is recorded but not entered, so changes inside the drives never show in the
    // picture.
    if (IsDriveFolder(path)) {
      // Present, whatever happens inside.
      entry.type = 2;
      it.disable_recursion_pending();
    } else if (fs::is_regular_file(status)) {
      entry.type = 1;
      entry.size = it->file_size(ignored);
      const auto time = it->last_write_time(ignored);
      entry.modified =
          std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    } else if (fs::is_directory(status)) {
      entry.type = 2;
    } else {
      entry.type = 3;
    }
    picture[path] = entry;
  }
  if (ec) Fatal("cannot list " + SandboxRoot() + ": " + ec.message());
  return picture;
}

void WriteGuard::Check() const {
  const Picture after = Take();
  // Each new path, each changed entry and, in the next loop, each vanished path aborts.
  for (const auto& [path, entry] : after) {
    auto it = before_.find(path);
    if (it == before_.end()) Fatal("made outside the machine's drives: " + path);
    if (!(it->second == entry)) Fatal("changed outside the machine's drives: " + path);
  }
  for (const auto& [path, entry] : before_) {
    if (!after.count(path)) Fatal("removed outside the machine's drives: " + path);
  }
}

platform::ApiRet WriteGuard::OpenFile(const std::string& path, const char* mode,
                                      platform::File* file) {
  // Only modes holding w, a or + are checked; "r" and "rb" pass freely.
  if (std::string_view(mode).find_first_of("wa+") != std::string_view::npos) {
    Expect("OpenFile", path);
  }
  return EnvWrapper::OpenFile(path, mode, file);
}

platform::ApiRet WriteGuard::DeleteFile(const std::string& path) {
  Expect("DeleteFile", path);
  return EnvWrapper::DeleteFile(path);
}

platform::ApiRet WriteGuard::CopyFile(const std::string& from, const std::string& to,
                                      uint32_t option) {
  // Only the destination is checked, since the source is only read.
  Expect("CopyFile", to);
  return EnvWrapper::CopyFile(from, to, option);
}

platform::ApiRet WriteGuard::MoveReplace(const std::string& from, const std::string& to) {
  // Both ends are checked, because a move removes the source as well as writing the destination.
  Expect("MoveReplace", from);
  Expect("MoveReplace", to);
  return EnvWrapper::MoveReplace(from, to);
}

platform::ApiRet WriteGuard::CreateDir(const std::string& path) {
  Expect("CreateDir", path);
  return EnvWrapper::CreateDir(path);
}

platform::ApiRet WriteGuard::SetFileTimes(const std::string& path, time_t accessTime,
                                          time_t modificationTime) {
  Expect("SetFileTimes", path);
  return EnvWrapper::SetFileTimes(path, accessTime, modificationTime);
}

platform::ApiRet WriteGuard::SetReadOnly(const std::string& path, bool readOnly) {
  Expect("SetReadOnly", path);
  return EnvWrapper::SetReadOnly(path, readOnly);
}

platform::ApiRet WriteGuard::ReplaceModule(const std::string& path) {
  Expect("ReplaceModule", path);
  return EnvWrapper::ReplaceModule(path);
}

std::string_view CutAt(std::string_view data, std::string_view separator, std::string_view* rest) {
  const size_t at = data.find(separator);
  if (at == std::string_view::npos) {
    *rest = std::string_view();
    return data;
  }
  *rest = data.substr(at + separator.size());
  return data.substr(0, at);
}

std::vector<std::string_view> SplitAll(std::string_view data, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::string_view rest;
    // The position is found again because CutAt's empty rest cannot tell whether a separator was
    // found: "a,b," cut at "," gives "a", "b" and "", while "a,b" gives only "a" and "b".
    const size_t at = data.find(separator);
    parts.push_back(CutAt(data, separator, &rest));
    if (at == std::string_view::npos) return parts;
    data = rest;
  }
}

}  // namespace quarix::fuzz
