// Files and directories of the emulated machine (the Control Program's file services and the
// C runtime's streams), behind one interface so that a test can replace the whole service or
// break one call (FileSystemWrapper), as LevelDB's Env.
//
// Paths are OS/2 paths (see platform/paths.h). Streams are host FILE* streams opened on the
// resolved host path; the caller closes them with fclose. All calls are thread-safe.
#ifndef QUARIX_PLATFORM_FILES_H_
#define QUARIX_PLATFORM_FILES_H_

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/errors.h"

namespace platform {

inline constexpr uint32_t DCPY_EXISTING = 1;  // DosCopy: replace an existing target

// DosFindFirst attributes.
inline constexpr uint32_t FILE_NORMAL = 0x0000;
inline constexpr uint32_t FILE_READONLY = 0x0001;
inline constexpr uint32_t FILE_HIDDEN = 0x0002;
inline constexpr uint32_t FILE_SYSTEM = 0x0004;
inline constexpr uint32_t FILE_DIRECTORY = 0x0010;
inline constexpr uint32_t FILE_ARCHIVED = 0x0020;
inline constexpr uint32_t MUST_HAVE_DIRECTORY = 0x1000;

struct FileStatus {
  bool isDirectory = false;
  bool readOnly = false;
  uint64_t size = 0;
  time_t accessTime = 0;
  time_t modificationTime = 0;
};

// One found name of a directory search (FILEFINDBUF3's useful part).
struct FindResult {
  std::string name;  // the name as stored, without path
  uint32_t attributes = 0;
  uint64_t size = 0;
  time_t modificationTime = 0;
};

using FindHandle = uint32_t;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // fopen with the C runtime's modes ("rb", "wb", "ab", "r", "w", "r+b"...). Returns null
  // with errno set on failure. Opening a read-only file for writing fails with EACCES (the
  // layer checks the attribute itself, so root is refused too); a file a running process
  // executes fails with ETXTBSY.
  virtual FILE* Open(const std::string& path, const char* mode) = 0;
  // C remove(): 0, or -1 with errno.
  virtual int Remove(const std::string& path) = 0;
  // DosDelete: NO_ERROR, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED.
  virtual ApiRet Delete(const std::string& path) = 0;
  // DosCopy of one file. Without DCPY_EXISTING an existing target gives ERROR_ACCESS_DENIED.
  virtual ApiRet Copy(const std::string& from, const std::string& to, uint32_t option) = 0;
  // DosCreateDir: NO_ERROR; ERROR_PATH_NOT_FOUND when the parent is missing;
  // ERROR_ACCESS_DENIED when the name exists.
  virtual ApiRet CreateDir(const std::string& path) = 0;
  // C mkdir(): 0, or -1 with errno (ENOENT parent missing, EEXIST exists).
  virtual int MakeDir(const std::string& path) = 0;
  // Status of a file or folder; false when it does not exist.
  virtual bool Stat(const std::string& path, FileStatus* status) = 0;
  // utime(): sets access and modification times; 0 or -1 with errno.
  virtual int SetTimes(const std::string& path, time_t accessTime, time_t modificationTime) = 0;
  // chmod() of the read-only attribute (the owner write bit); 0 or -1 with errno.
  virtual int SetReadOnly(const std::string& path, bool readOnly) = 0;
  // DosReplaceModule(path, null, null): frees a module that a running process executes so
  // that it can be written (the file is unlinked and recreated with its contents).
  // NO_ERROR also when the file is not in use; ERROR_FILE_NOT_FOUND when it does not exist.
  virtual ApiRet ReplaceModule(const std::string& path) = 0;
  // Directory search. The pattern's last component may hold "*" and "?" (matched without
  // regard to case). Attributes: MUST_HAVE_DIRECTORY returns folders only; FILE_DIRECTORY
  // includes folders. "." and ".." are returned for a folder that is not a drive root.
  // FindFirst gives ERROR_NO_MORE_FILES when nothing matches; FindNext at the end too.
  virtual ApiRet FindFirst(const std::string& pattern, uint32_t attributes, FindHandle* handle,
                           FindResult* result) = 0;
  virtual ApiRet FindNext(FindHandle handle, FindResult* result) = 0;
  virtual ApiRet FindClose(FindHandle handle) = 0;
};

// The file service of this process: the real one over CurrentMachine() unless a test has
// installed another with SetFileSystem. Never null.
FileSystem& Files();
// Installs a replacement (not owned; must outlive its use); null restores the real one.
void SetFileSystem(FileSystem* replacement);
// The real service over the current machine.
FileSystem& RealFileSystem();

// Forwards every call to a target, so a test overrides only the call it wants to break.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  FILE* Open(const std::string& p, const char* m) override { return target_.Open(p, m); }
  int Remove(const std::string& p) override { return target_.Remove(p); }
  ApiRet Delete(const std::string& p) override { return target_.Delete(p); }
  ApiRet Copy(const std::string& f, const std::string& t, uint32_t o) override {
    return target_.Copy(f, t, o);
  }
  ApiRet CreateDir(const std::string& p) override { return target_.CreateDir(p); }
  int MakeDir(const std::string& p) override { return target_.MakeDir(p); }
  bool Stat(const std::string& p, FileStatus* s) override { return target_.Stat(p, s); }
  int SetTimes(const std::string& p, time_t a, time_t m) override {
    return target_.SetTimes(p, a, m);
  }
  int SetReadOnly(const std::string& p, bool r) override { return target_.SetReadOnly(p, r); }
  ApiRet ReplaceModule(const std::string& p) override { return target_.ReplaceModule(p); }
  ApiRet FindFirst(const std::string& p, uint32_t a, FindHandle* h, FindResult* r) override {
    return target_.FindFirst(p, a, h, r);
  }
  ApiRet FindNext(FindHandle h, FindResult* r) override { return target_.FindNext(h, r); }
  ApiRet FindClose(FindHandle h) override { return target_.FindClose(h); }

 protected:
  FileSystem& target_;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_FILES_H_
