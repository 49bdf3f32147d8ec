// OS/2 path resolution over the machine folder, and the current drive and directories.
#include "platform/paths.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/text.h"

namespace platform {
namespace {

// Paths live in 400-byte buffers in the installer; a longer full path is refused here rather than
// handed to a caller that cannot hold it.
constexpr size_t kMaxOs2Path = 399;

struct PathState {
  std::mutex mutex;
  const Machine* machine = nullptr;  // the machine the state below belongs to
  uint32_t drive = 3;
  std::array<std::string, 26> dirs;  // per drive, "A\B" without leading "\", "" = root
  FolderIndex index;                 // of the host folders names were last looked up in
};

PathState& State() {
  static auto* state = new PathState;
  return *state;
}

// Brings the state in line with the process's machine; the caller holds the mutex.
const Machine& SyncMachine(PathState& state) {
  const Machine& machine = CurrentMachine();
  if (state.machine != &machine) {
    state.machine = &machine;
    state.drive = static_cast<uint32_t>(machine.settings.boot - 'A' + 1);
    for (auto& dir : state.dirs) dir.clear();
    state.index.Clear();
  }
  return machine;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void SplitInto(std::string_view text, std::vector<std::string>* parts) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string part(text.substr(start, end - start));
    if (part.empty() || part == ".") {
      // nothing: "\\" and "\.\" name the folder itself
    } else if (part == "..") {
      if (!parts->empty()) parts->pop_back();  // never above the drive root
    } else {
      parts->push_back(part);
    }
    start = end + 1;
  }
}

struct Canonical {
  char letter = 'C';
  std::vector<std::string> parts;
};

// The drive and the components of a path, "." and ".." applied; the caller holds the mutex.
ApiRet Canonicalize(PathState& state, std::string_view path, Canonical* out) {
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return ERROR_INVALID_NAME;
  }
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    char c = ToUpperAscii(path[0]);
    if (c < 'A' || c > 'Z') return ERROR_INVALID_DRIVE;
    out->letter = c;
    rest = path.substr(2);
  } else {
    out->letter = static_cast<char>('A' + state.drive - 1);
  }
  if (rest.find(':') != std::string_view::npos) return ERROR_INVALID_NAME;
  out->parts.clear();
  if (rest.empty() || !IsSeparator(rest[0])) {
    SplitInto(state.dirs[out->letter - 'A'], &out->parts);
  }
  SplitInto(rest, &out->parts);
  size_t length = 3;
  for (const auto& part : out->parts) length += part.size() + 1;
  if (length > kMaxOs2Path + 1) return ERROR_FILENAME_EXCED_RANGE;
  return NO_ERROR;
}

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

bool HasLetter(const std::string& name) {
  for (char c : name) {
    if (ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'Z') return true;
  }
  return false;
}

// The stored name in `folder` that equals `name` without regard to case: the exact name first, else
// the first match in byte order. Empty when none; *isLink tells whether the stored entry is a
// symbolic link, and *storedStat is its lstat when one was found; last->folder is the folder's
// stamp when the folder index answered, and last->missing tells that no spelling of the name
// exists. `folderStat`, when not null, is the folder's own stat taken just before (it is no link):
// with it, a folder whose index is current answers without a look at the name, so that a name about
// to be created costs no call.
std::string FindStoredName(FolderIndex& index, const std::string& folder,
                           const struct stat* folderStat, const std::string& name, bool* isLink,
                           struct stat* storedStat, LastNameSeen* last) {
  if (folderStat != nullptr) {
    const FolderStamp now = FolderStamp::Of(*folderStat);
    std::string found;
    if (index.FindCurrent(folder, now, name, &found)) {
      if (found.empty()) {
        last->folder = now;
        last->missing = true;
        return "";
      }
      // Whether it is a link is not indexed. A name gone since the stamp was taken is looked up
      // below as though the index had not answered.
      if (lstat((folder + "/" + found).c_str(), storedStat) == 0) {
        *isLink = S_ISLNK(storedStat->st_mode);
        if (found != name) last->folder = now;
        return found;
      }
    }
  }
  if (lstat((folder + "/" + name).c_str(), storedStat) == 0) {
    *isLink = S_ISLNK(storedStat->st_mode);
    return name;
  }
  const bool absent = errno == ENOENT;
  // Without letters the name has no other spelling to look for.
  if (absent && !HasLetter(name)) {
    last->missing = true;
    return "";
  }
  std::string best = index.Find(folder, name, &last->folder);
  if (!best.empty()) {
    if (lstat((folder + "/" + best).c_str(), storedStat) != 0) storedStat->st_mode = 0;
    *isLink = S_ISLNK(storedStat->st_mode);
  }
  last->missing = absent && best.empty();
  return best;
}

// *lastSeen: what the lookup of the last name saw (nothing when it was not looked up).
ApiRet ResolveCanonical(PathState& state, const Machine& machine, const Canonical& canonical,
                        std::string* hostPath, LastNameSeen* lastSeen = nullptr) {
  // The drive folder itself is looked at only when no name could be found in it: a name found
  // there shows that it is there, and a path resolved for every file of an installation saves a
  // call.
  const std::string driveFolder = machine.DriveFolderPath(canonical.letter);
  auto driveThere = [&driveFolder] {
    struct stat st;
    return stat(driveFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (driveFolder.empty() || (canonical.parts.empty() && !driveThere())) {
    return ERROR_INVALID_DRIVE;
  }
  // A drive folder that is itself a link is part of the machine's set-up; links inside a drive must
  // stay within the machine or the drive. The drive's real path is needed only when a link is met,
  // which few paths do.
  char buffer[PATH_MAX];
  std::string realDrive;
  std::string host = driveFolder;
  bool exists = true;
  LastNameSeen seen;
  // The stat of the folder the next name is looked up in, when the lookup of that folder's own name
  // took it and it is a folder, not a link.
  struct stat folderStat;
  bool folderStatKnown = false;
  for (const auto& part : canonical.parts) {
    if (exists) {
      bool isLink = false;
      seen = LastNameSeen();
      struct stat storedStat;
      std::string stored =
          FindStoredName(state.index, host, folderStatKnown ? &folderStat : nullptr, part, &isLink,
                         &storedStat, &seen);
      folderStatKnown = false;
      if (!stored.empty()) {
        host += "/" + stored;
        seen.stored = stored;
        if (!isLink && S_ISDIR(storedStat.st_mode)) {
          folderStat = storedStat;
          folderStatKnown = true;
        }
        if (isLink) {
          // A dangling link is refused too: creating through it would write wherever it points.
          if (realpath(host.c_str(), buffer) == nullptr) return ERROR_ACCESS_DENIED;
          const std::string target = buffer;
          if (realDrive.empty()) {
            realDrive = realpath(driveFolder.c_str(), buffer) ? buffer : driveFolder;
          }
          if (!Inside(target, machine.root) && !Inside(target, realDrive)) {
            return ERROR_ACCESS_DENIED;
          }
        }
        continue;
      }
      if (&part == &canonical.parts.front() && !driveThere()) return ERROR_INVALID_DRIVE;
      exists = false;  // `seen` stays: what the lookup of this missing name saw
    } else {
      seen = LastNameSeen();  // a name below a missing folder is not looked up
    }
    host += "/" + part;
  }
  *hostPath = host;
  if (lastSeen != nullptr) *lastSeen = seen;
  return NO_ERROR;
}

// The folder part and the last name of a host path.
std::pair<std::string, std::string_view> SplitHost(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return {".", hostPath};
  return {hostPath.substr(0, slash), std::string_view(hostPath).substr(slash + 1)};
}

}  // namespace

ApiRet ResolvePath(std::string_view os2Path, std::string* hostPath) {
  return ResolvePath(os2Path, hostPath, nullptr);
}

ApiRet ResolvePath(std::string_view os2Path, std::string* hostPath, LastNameSeen* last) {
  if (last != nullptr) *last = LastNameSeen();
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const Machine& machine = SyncMachine(state);
  Canonical canonical;
  ApiRet rc = Canonicalize(state, os2Path, &canonical);
  if (rc != NO_ERROR) return rc;
  return ResolveCanonical(state, machine, canonical, hostPath, last);
}

FolderStamp SeenBeforeChange(const std::string& hostPath, const FolderStamp& parentSeen) {
  if (parentSeen.valid) return parentSeen;
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.index.Check(SplitHost(hostPath).first);
}

void NoteNameAdded(const std::string& hostPath, const FolderStamp& before) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto [folder, name] = SplitHost(hostPath);
  state.index.Added(folder, name, before);
}

void NoteNameRemoved(const std::string& hostPath, const FolderStamp& before) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto [folder, name] = SplitHost(hostPath);
  state.index.Removed(folder, name, before);
  state.index.Forget(hostPath);
}

void NoteNameMoved(const std::string& fromHostPath, const FolderStamp& fromBefore,
                   const std::string& toHostPath, const FolderStamp& toBefore) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto [fromFolder, fromName] = SplitHost(fromHostPath);
  const auto [toFolder, toName] = SplitHost(toHostPath);
  // A moved folder's index stays keyed by its old path; drop it rather than keep it there.
  state.index.Forget(fromHostPath);
  if (fromFolder == toFolder) {
    state.index.Renamed(fromFolder, fromName, toName, fromBefore);
  } else {
    state.index.Removed(fromFolder, fromName, fromBefore);
    state.index.Added(toFolder, toName, toBefore);
  }
}

void NoteFolderTouched(const std::string& hostPath, const FolderStamp& before) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.index.Touched(SplitHost(hostPath).first, before);
}

uint64_t FolderListings() {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.index.listings();
}

ApiRet FullOs2Path(std::string_view os2Path, std::string* fullPath) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  SyncMachine(state);
  Canonical canonical;
  ApiRet rc = Canonicalize(state, os2Path, &canonical);
  if (rc != NO_ERROR) return rc;
  std::string full = std::string(1, canonical.letter) + ":\\";
  for (size_t i = 0; i < canonical.parts.size(); ++i) {
    if (i > 0) full += "\\";
    full += canonical.parts[i];
  }
  *fullPath = full;
  return NO_ERROR;
}

ApiRet MachineServices::SetDefaultDisk(uint32_t drive) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const Machine& machine = SyncMachine(state);
  if (drive < 1 || drive > 26 || machine.DriveFolder(static_cast<char>('A' + drive - 1)).empty()) {
    return ERROR_INVALID_DRIVE;
  }
  state.drive = drive;
  return NO_ERROR;
}

uint32_t MachineServices::QueryCurrentDisk() {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  SyncMachine(state);
  return state.drive;
}

ApiRet MachineServices::SetCurrentDir(const std::string& os2Path) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const Machine& machine = SyncMachine(state);
  Canonical canonical;
  ApiRet rc = Canonicalize(state, os2Path, &canonical);
  if (rc != NO_ERROR) return rc;
  std::string host;
  rc = ResolveCanonical(state, machine, canonical, &host);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Keep the names as stored, as the file system reports them back.
  std::string driveFolder = machine.DriveFolder(canonical.letter);
  std::string dir = host.size() > driveFolder.size() ? host.substr(driveFolder.size() + 1) : "";
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  state.dirs[canonical.letter - 'A'] = dir;
  return NO_ERROR;
}

ApiRet MachineServices::QueryCurrentDir(uint32_t drive, std::string* dir) {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const Machine& machine = SyncMachine(state);
  if (drive == 0) drive = state.drive;
  if (drive > 26 || machine.DriveFolder(static_cast<char>('A' + drive - 1)).empty()) {
    return ERROR_INVALID_DRIVE;
  }
  *dir = state.dirs[drive - 1];
  return NO_ERROR;
}

void ResetCurrentDirectories() {
  PathState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.machine = nullptr;
  SyncMachine(state);
}

}  // namespace platform
