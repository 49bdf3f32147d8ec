// Files and folders of the machine.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/descriptor_stream.h"
#include "platform/file_search.h"
#include "platform/machine_env.h"
#include "platform/paths.h"

namespace platform {
namespace {

bool WritesTo(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// A regular file that a running process executes: the host refuses to open it for writing.
bool IsBusyModule(const std::string& host) {
  int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == ETXTBSY;
}

// The code for a name that does not exist: the file, or a folder above it, is missing.
ApiRet Missing(const std::string& host) {
  size_t slash = host.rfind('/');
  struct stat st;
  if (slash != std::string::npos && stat(host.substr(0, slash).c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_PATH_NOT_FOUND;
}

// Copies the bytes, mode and times of `from` into a new file beside `to` and renames it into place,
// so that `to` is never half-written and a busy inode is left to its process.
ApiRet CopyIntoPlace(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FromErrno(errno);
  struct stat st;
  if (fstat(in, &st) != 0) {
    int e = errno;
    close(in);
    return FromErrno(e);
  }
  std::string temp = to + ".qxtmpXXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int out = mkostemp(name.data(), O_CLOEXEC);
  if (out < 0) {
    int e = errno;
    close(in);
    return FromErrnoOnCreate(e);
  }
  ApiRet rc = NO_ERROR;
  std::vector<char> buffer(65536);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = FromErrno(errno);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        rc = FromErrno(errno);
        break;
      }
      done += w;
    }
    if (rc != NO_ERROR) break;
  }
  close(in);
  if (rc == NO_ERROR && fchmod(out, st.st_mode & 07777) != 0) rc = FromErrno(errno);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (rc == NO_ERROR && futimens(out, times) != 0) rc = FromErrno(errno);
  if (close(out) != 0 && rc == NO_ERROR) rc = FromErrno(errno);
  if (rc == NO_ERROR && rename(name.data(), to.c_str()) != 0) rc = FromErrno(errno);
  if (rc != NO_ERROR) unlink(name.data());
  return rc;
}

// Open directory searches by handle.
struct Searches {
  struct Search {
    std::vector<FindResult> results;
    size_t next = 0;
  };
  std::mutex mutex;
  std::map<FindHandle, Search> open;
  FindHandle nextHandle = 1;
};

Searches& TheSearches() {
  static auto* searches = new Searches;
  return *searches;
}

}  // namespace

ApiRet MachineServices::OpenFile(const std::string& path, const char* mode, File* file) {
  std::string host;
  LastNameSeen last;
  ApiRet rc = ResolvePath(path, &host, &last);
  if (rc != NO_ERROR) return rc;
  // A name the resolution found missing needs no second look.
  struct stat st;
  const bool exists = !last.missing && stat(host.c_str(), &st) == 0;
  // A new name in its folder: the folder index learns of it rather than list the folder again.
  const bool creates = !exists && (last.missing || errno == ENOENT) && WritesTo(mode);
  const bool exclusive = std::strchr(mode, 'x') != nullptr;
  if (exists) {
    if (exclusive) return ERROR_FILE_EXISTS;
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    // The host lets root write anything; the read-only attribute must hold for everyone.
    if (WritesTo(mode) && IsReadOnly(st)) return ERROR_ACCESS_DENIED;
  }
  FolderStamp seen = last.folder;
  if (creates) seen = SeenBeforeChange(host, seen);
  // Streams are not inherited by the child sessions the installer starts.
  File opened;
  if (exclusive && !std::strchr(mode, 'r') && !std::strchr(mode, 'a') && !std::strchr(mode, '+')) {
    // A new file only written: a descriptor of its own rather than a stream of the C runtime
    // (platform/descriptor_stream.h).
    opened = AdoptHostDescriptor(
        open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666));
  } else {
    opened = AdoptHostStream(std::fopen(host.c_str(), (std::string(mode) + "e").c_str()));
  }
  if (!opened) {
    // An exclusive creation met a name that came into being since the look above.
    if (exclusive && errno == EEXIST) return ERROR_FILE_EXISTS;
    return errno == ENOENT ? Missing(host) : FromErrno(errno);
  }
  if (creates) NoteNameAdded(host, seen);
  *file = std::move(opened);
  return NO_ERROR;
}

ApiRet MachineServices::DeleteFile(const std::string& path) {
  std::string host;
  ApiRet rc = ResolvePath(path, &host);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return errno == ENOENT ? Missing(host) : FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (!S_ISLNK(st.st_mode)) {
    if (IsReadOnly(st)) return ERROR_ACCESS_DENIED;
    // A module in use cannot be deleted until it is released with ReplaceModule.
    if (S_ISREG(st.st_mode) && IsBusyModule(host)) return ERROR_SHARING_VIOLATION;
  }
  const FolderStamp before = SeenBeforeChange(host, FolderStamp());
  if (unlink(host.c_str()) != 0) return FromErrno(errno);
  NoteNameRemoved(host, before);
  return NO_ERROR;
}

ApiRet MachineServices::CopyFile(const std::string& from, const std::string& to, uint32_t option) {
  std::string hostFrom, hostTo;
  LastNameSeen toSeen;
  ApiRet rc = ResolvePath(from, &hostFrom);
  if (rc != NO_ERROR) return rc;
  rc = ResolvePath(to, &hostTo, &toSeen);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(hostFrom.c_str(), &st) != 0) {
    return errno == ENOENT ? Missing(hostFrom) : FromErrno(errno);
  }
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (stat(hostTo.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (option & DCPY_EXISTING) == 0 || IsReadOnly(st)) {
      return ERROR_ACCESS_DENIED;
    }
    if (IsBusyModule(hostTo)) return ERROR_SHARING_VIOLATION;
  }
  const FolderStamp before = SeenBeforeChange(hostTo, toSeen.folder);
  rc = CopyIntoPlace(hostFrom, hostTo);
  // The target's name now exists (new or replaced); a failed copy leaves the folder as it was,
  // but the temporary name has come and gone.
  if (rc == NO_ERROR) {
    NoteNameAdded(hostTo, before);
  } else {
    NoteFolderTouched(hostTo, before);
  }
  return rc;
}

ApiRet MachineServices::CreateDir(const std::string& path) {
  std::string host;
  LastNameSeen seen;
  ApiRet rc = ResolvePath(path, &host, &seen);
  if (rc != NO_ERROR) return rc;
  const FolderStamp before = SeenBeforeChange(host, seen.folder);
  if (mkdir(host.c_str(), 0777) != 0) return FromErrnoOnCreate(errno);
  NoteNameAdded(host, before);
  return NO_ERROR;
}

ApiRet MachineServices::DeleteDir(const std::string& path) {
  std::string full, host;
  if (ApiRet rc = FullOs2Path(path, &full); rc != NO_ERROR) return rc;
  if (ApiRet rc = ResolvePath(full, &host); rc != NO_ERROR) return rc;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return errno == ENOENT ? Missing(host) : FromErrno(errno);
  // The root is the drive itself; a link is not a folder of the drive, whatever it points at.
  if (full.size() <= 3 || !S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  // A drive's current directory stays, as on OS/2, so that relative names keep their meaning.
  std::string current, currentHost;
  const uint32_t drive = static_cast<uint32_t>(full[0] - 'A' + 1);
  if (QueryCurrentDir(drive, &current) == NO_ERROR &&
      ResolvePath(full.substr(0, 3) + current, &currentHost) == NO_ERROR && currentHost == host) {
    return ERROR_CURRENT_DIRECTORY;
  }
  const FolderStamp before = SeenBeforeChange(host, FolderStamp());
  if (rmdir(host.c_str()) != 0) return FromErrno(errno);  // ENOTEMPTY: ERROR_ACCESS_DENIED
  NoteNameRemoved(host, before);
  return NO_ERROR;
}

ApiRet MachineServices::QueryPathInfo(const std::string& path, FileStatus* status) {
  std::string host;
  LastNameSeen last;
  ApiRet rc = ResolvePath(path, &host, &last);
  if (rc != NO_ERROR) return rc;
  // The resolution found no spelling of the name in its folder, which is there.
  if (last.missing) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return errno == ENOENT ? Missing(host) : FromErrno(errno);
  status->isDirectory = S_ISDIR(st.st_mode);
  status->readOnly = IsReadOnly(st);
  status->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  status->accessTime = st.st_atime;
  status->modificationTime = st.st_mtime;
  status->name = last.stored;
  return NO_ERROR;
}

ApiRet MachineServices::SetFileTimes(const std::string& path, time_t accessTime,
                                     time_t modificationTime) {
  std::string host;
  ApiRet rc = ResolvePath(path, &host);
  if (rc != NO_ERROR) return rc;
  struct timespec times[2] = {{accessTime, 0}, {modificationTime, 0}};
  if (utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return FromErrno(errno);
  return NO_ERROR;
}

ApiRet MachineServices::SetReadOnly(const std::string& path, bool readOnly) {
  std::string host;
  ApiRet rc = ResolvePath(path, &host);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return errno == ENOENT ? Missing(host) : FromErrno(errno);
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return FromErrno(errno);
  return NO_ERROR;
}

ApiRet MachineServices::ReplaceModule(const std::string& path) {
  std::string host;
  ApiRet rc = ResolvePath(path, &host);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return errno == ENOENT ? Missing(host) : FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  // The running process keeps the old inode; the name gets a fresh copy that can be written.
  const FolderStamp before = SeenBeforeChange(host, FolderStamp());
  rc = CopyIntoPlace(host, host);
  NoteFolderTouched(host, before);
  return rc;
}

ApiRet MachineServices::FindFirst(const std::string& pattern, uint32_t attributes,
                                  FindHandle* handle, FindResult* result) {
  std::vector<FindResult> found;
  ApiRet rc = SearchFolder(pattern, attributes, &found);
  if (rc != NO_ERROR) return rc;
  if (found.empty()) return ERROR_NO_MORE_FILES;
  Searches& searches = TheSearches();
  std::lock_guard<std::mutex> lock(searches.mutex);
  FindHandle id = searches.nextHandle++;
  if (searches.nextHandle == 0) searches.nextHandle = 1;
  *result = found[0];
  searches.open[id] = Searches::Search{std::move(found), 1};
  *handle = id;
  return NO_ERROR;
}

ApiRet MachineServices::FindNext(FindHandle handle, FindResult* result) {
  Searches& searches = TheSearches();
  std::lock_guard<std::mutex> lock(searches.mutex);
  auto it = searches.open.find(handle);
  if (it == searches.open.end()) return ERROR_INVALID_HANDLE;
  Searches::Search& search = it->second;
  if (search.next >= search.results.size()) return ERROR_NO_MORE_FILES;
  *result = search.results[search.next++];
  return NO_ERROR;
}

ApiRet MachineServices::FindClose(FindHandle handle) {
  Searches& searches = TheSearches();
  std::lock_guard<std::mutex> lock(searches.mutex);
  return searches.open.erase(handle) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}  // namespace platform
