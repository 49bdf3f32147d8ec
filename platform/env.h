// Env: every OS/2 service the installer and its tools call, behind one interface.
//
// The services are those of the emulated machine (platform/machine.h): files and folders, the
// current drive and directory, system values, modules, queues and sessions, devices and the
// Workplace Shell. Os() is the Env of the process: the machine's, unless a test has put another in
// place with ScopedEnv. A test that wants to break one call derives from EnvWrapper, which forwards
// everything else to the real services.
//
// Conventions: every call returns an OS/2 return code (ApiRet, platform/errors.h); host errno
// values never leave the layer. Paths are OS/2 paths (platform/paths.h). All calls may be made from
// any thread.
#ifndef QUARIX_PLATFORM_ENV_H_
#define QUARIX_PLATFORM_ENV_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/devices.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "platform/semaphores.h"
#include "platform/sessions.h"
#include "platform/sysinfo.h"
#include "platform/workplace.h"

namespace platform {

class Env {
 public:
  virtual ~Env() = default;

  // ---- Files and folders

  // Opens a stream with the C runtime's modes ("rb", "wb", "ab", "r", "w", "r+b"...) into *file.
  // Opening a read-only file for writing gives ERROR_ACCESS_DENIED (the layer checks the attribute
  // itself, so root is refused too); a file a running process executes gives
  // ERROR_SHARING_VIOLATION; a folder ERROR_ACCESS_DENIED. With "x" in a writing mode ("wbx", the
  // C runtime's exclusive creation) the file is made only where no file or folder of that name
  // exists: ERROR_FILE_EXISTS otherwise, and nothing is opened.
  virtual ApiRet OpenFile(const std::string& path, const char* mode, File* file) = 0;
  // Creates a file for writing ("wb") only where no file or folder of that name exists:
  // ERROR_FILE_EXISTS otherwise, and nothing is opened; else as OpenFile. The machine's services
  // make it one step (an exclusive creation); this default, which wrappers get, looks first and
  // then opens through OpenFile, so that a test's OpenFile sees every file written.
  virtual ApiRet CreateNewFile(const std::string& path, File* file) {
    FileStatus status;
    const ApiRet rc = QueryPathInfo(path, &status);
    if (rc == NO_ERROR) return ERROR_FILE_EXISTS;
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    return OpenFile(path, "wb", file);
  }
  // DosDelete: NO_ERROR, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a folder
  // or a read-only file), ERROR_SHARING_VIOLATION (a module in use).
  virtual ApiRet DeleteFile(const std::string& path) = 0;
  // DosCopy of one file. Without DCPY_EXISTING an existing target gives ERROR_ACCESS_DENIED. The
  // target is written beside its place and renamed into it, so it is never half-written.
  virtual ApiRet CopyFile(const std::string& from, const std::string& to, uint32_t option) = 0;
  // Makes the contents of `from` durable, then renames it to `to`, replacing an existing
  // `to` in one step: a reader sees either the old or the new file whole, also after a
  // crash. Both on the same drive (else ERROR_NOT_SAME_DEVICE). On failure `to` is unchanged.
  virtual ApiRet MoveReplace(const std::string& from, const std::string& to) = 0;
  // DosMove of a file: renames `from` to `to` on the same drive (else ERROR_NOT_SAME_DEVICE),
  // keeping its data, dates and attributes (a read-only file or a module in use moves too). An
  // existing `to` is never replaced: ERROR_ACCESS_DENIED. Nothing is synced: the move costs no
  // more than the rename; after a crash the file is under one of its two names.
  virtual ApiRet MoveFile(const std::string& from, const std::string& to) = 0;
  // DosCreateDir: NO_ERROR; ERROR_PATH_NOT_FOUND when the folder above is missing;
  // ERROR_ACCESS_DENIED when the name exists.
  virtual ApiRet CreateDir(const std::string& path) = 0;
  // DosDeleteDir: removes an empty folder. NO_ERROR; ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
  // when it is missing; ERROR_ACCESS_DENIED when it is not empty, is a file (or a link), or is a
  // drive's root; ERROR_CURRENT_DIRECTORY when it is the current directory of its drive.
  virtual ApiRet DeleteDir(const std::string& path) = 0;
  // Status of a file or folder: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when missing.
  virtual ApiRet QueryPathInfo(const std::string& path, FileStatus* status) = 0;
  // Sets the access and modification times.
  virtual ApiRet SetFileTimes(const std::string& path, time_t accessTime,
                              time_t modificationTime) = 0;
  // Sets or clears the read-only attribute (the owner write bit).
  virtual ApiRet SetReadOnly(const std::string& path, bool readOnly) = 0;
  // DosReplaceModule(path, null, null): frees a module that a running process executes so that it
  // can be written. NO_ERROR also when the file is not in use; ERROR_FILE_NOT_FOUND when it does
  // not exist.
  virtual ApiRet ReplaceModule(const std::string& path) = 0;
  // Directory search. The pattern's last component may hold "*" and "?" (matched without regard to
  // case). MUST_HAVE_DIRECTORY returns folders only; FILE_DIRECTORY includes them. "." and ".." are
  // returned for a folder that is not a drive root. FindFirst gives ERROR_NO_MORE_FILES when
  // nothing matches; FindNext at the end too.
  virtual ApiRet FindFirst(const std::string& pattern, uint32_t attributes, FindHandle* handle,
                           FindResult* result) = 0;
  virtual ApiRet FindNext(FindHandle handle, FindResult* result) = 0;
  virtual ApiRet FindClose(FindHandle handle) = 0;

  // The program's own file, opened for reading (an installer reads its payload from it). argv0 is
  // the name the process was started by; when it is a bare name (found through PATH) or names
  // nothing, the running image is opened. A name that does not open is tried with ".exe" added.
  // ERROR_FILENAME_EXCED_RANGE when the path is longer than kMaxProgramPath (it is never cut to
  // another name); ERROR_FILE_NOT_FOUND and the like when it cannot be opened. The file is the
  // host's, outside the machine's drives.
  virtual ApiRet OpenProgramFile(const char* argv0, File* file) = 0;

  // ---- Threads

  // DosCreateThread: runs entry(argument) on a new thread with a stack of stackBytes (sanitizer
  // builds give more, their instrumentation makes every frame larger); nobody waits for it to end.
  // NO_ERROR; ERROR_NOT_ENOUGH_MEMORY or ERROR_MAX_THRDS_REACHED when the system refuses the thread
  // (entry then never runs).
  virtual ApiRet CreateThread(ThreadEntry entry, void* argument, size_t stackBytes) = 0;

  // ---- Current drive and directory (process-wide; drives are 1 = A:, 2 = B:, ...)

  virtual ApiRet SetDefaultDisk(uint32_t drive) = 0;  // ERROR_INVALID_DRIVE when absent
  virtual uint32_t QueryCurrentDisk() = 0;
  // ERROR_PATH_NOT_FOUND when the path is not a folder.
  virtual ApiRet SetCurrentDir(const std::string& path) = 0;
  // Current directory of a drive (0 = the current drive) without drive and leading "\" ("" for the
  // root), as DosQueryCurrentDir gives it.
  virtual ApiRet QueryCurrentDir(uint32_t drive, std::string* dir) = 0;

  // ---- System values

  // Fills values[0 .. last-first] with the values first..last. QSV_MAX_PATH_LENGTH is 260,
  // QSV_BOOT_DRIVE the boot drive number. ERROR_INVALID_PARAMETER for a bad range,
  // ERROR_INSUFFICIENT_BUFFER when count is too small.
  virtual ApiRet QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values, uint32_t count) = 0;
  // Allocation information of a drive by number. free.X of machine.ini overrides the host's free
  // space of the drive folder. ERROR_INVALID_DRIVE when the drive is absent.
  virtual ApiRet QueryFsInfo(uint32_t drive, uint32_t level, FsAllocation* allocation) = 0;
  // DosError: accepted, no effect (there are no hard-error pop-ups here).
  virtual ApiRet SetHardErrors(uint32_t mode) = 0;
  // The process information block of this process (DosGetInfoBlocks).
  virtual ApiRet GetInfoBlocks(ProcessInfoBlock** process) = 0;

  // ---- Modules

  // DosLoadModule. "FTPAPI" loads when machine.ini says ftpapi = yes (the default); other names
  // give ERROR_MOD_NOT_FOUND. Names are compared without regard to case.
  virtual ApiRet LoadModule(const std::string& name, ModuleHandle* handle) = 0;
  // DosQueryProcAddr by name: FTPAPI's "ftpget" gives an FtpGetFunction.
  virtual ApiRet QueryProcAddr(ModuleHandle handle, const std::string& name, void** entry) = 0;
  // DosQueryModuleHandle: NO_ERROR when the name is in modules.loaded of machine.ini (or loaded by
  // this process), else ERROR_MOD_NOT_FOUND.
  virtual ApiRet QueryModuleHandle(const std::string& name, ModuleHandle* handle) = 0;
  virtual ApiRet FreeModule(ModuleHandle handle) = 0;

  // ---- Queues and sessions

  // DosCreateQueue. A name is taken system-wide while its owner lives: ERROR_QUE_DUPLICATE when
  // another live process holds it.
  virtual ApiRet CreateQueue(QueueHandle* queue, uint32_t flags, const std::string& name) = 0;
  // DosStartSession. PgmName "CMD.EXE" runs the command processor stand-in with pgmInputs when the
  // boot drive has \OS2\CMD.EXE, else ERROR_FILE_NOT_FOUND. The session's output goes to
  // MACHINE/sessions.log; with a termQ, the child's end is written into that queue.
  virtual ApiRet StartSession(const StartData& data, uint32_t* sessionId, uint32_t* pid) = 0;
  // DosReadQueue: with DCWW_WAIT blocks until an element arrives. *element receives memory that the
  // caller releases with FreeMem; *length its size. The element of a session end holds the session
  // id, the result code and how the session ended (three 16-bit values; kSessionEndedNormally or
  // kSessionEndedAbnormally, platform/sessions.h).
  virtual ApiRet ReadQueue(QueueHandle queue, RequestData* request, uint32_t* length,
                           void** element, uint32_t elementCode, uint32_t wait,
                           uint8_t* priority) = 0;
  virtual ApiRet FreeMem(void* memory) = 0;
  virtual ApiRet CloseQueue(QueueHandle queue) = 0;

  // ---- Semaphores

  // A named mutex semaphore shared by every process of the machine (DosCreateMutexSem, or
  // DosOpenMutexSem when another process made it first): *handle receives it, not owned.
  // A handle belongs to one thread at a time; each thread that needs the semaphore opens its
  // own.
  virtual ApiRet OpenMutexSem(const std::string& name, MutexHandle* handle) = 0;
  // DosRequestMutexSem: waits until the caller owns the semaphore, at most `timeout` milliseconds
  // (SEM_INDEFINITE_WAIT: as long as it takes; SEM_IMMEDIATE_RETURN: not at all). ERROR_TIMEOUT
  // when another handle still owns it then.
  virtual ApiRet RequestMutexSem(MutexHandle handle, uint32_t timeout) = 0;
  virtual ApiRet ReleaseMutexSem(MutexHandle handle) = 0;
  // Closes the handle, releasing the semaphore if it is still owned.
  virtual ApiRet CloseMutexSem(MutexHandle handle) = 0;

  // ---- Devices

  // DosOpen of a device name ("OEMHLP$", "\DEV\DOS$"). ERROR_FILE_NOT_FOUND when the device is
  // absent (oemhlp = none, dos = no).
  virtual ApiRet OpenDevice(const std::string& name, DeviceHandle* handle) = 0;
  // DosDevIOCtl; see platform/devices.h for the requests the devices answer. The DOS$ restart
  // request does not return.
  virtual ApiRet DevIoCtl(DeviceHandle handle, uint32_t category, uint32_t function,
                          const void* parameters, uint32_t parameterLength, void* data,
                          uint32_t dataLength) = 0;
  virtual ApiRet CloseDevice(DeviceHandle handle) = 0;

  // ---- Workplace Shell

  // WinCreateObject: the object's handle, or 0 when the location does not exist or the object ID
  // exists and the option does not allow updating it. With CO_UPDATEIFEXISTS an object of the same
  // ID gets the new title and setup.
  virtual ObjectHandle CreateObject(const std::string& className, const std::string& title,
                                    const std::string& setup, const std::string& location,
                                    uint32_t option) = 0;
  // WinQueryObject by object ID ("<MAROWIN_DESKTOP>", compared exactly): the object's handle, or 0
  // when no object has that ID.
  virtual ObjectHandle QueryObject(const std::string& objectId) = 0;
  // WinDestroyObject of the object that has this object ID (the handle QueryObject finds). NO_ERROR
  // destroyed; ERROR_FILE_NOT_FOUND when no object has the ID (an empty ID included);
  // ERROR_ACCESS_DENIED for a predefined object, which never goes; ERROR_DIR_NOT_EMPTY for a folder
  // that still holds objects (they would go with it, so the folder stays); ERROR_WRITE_FAULT when
  // the store cannot be changed.
  virtual ApiRet DestroyObject(const std::string& objectId) = 0;
};

// The Env of this process: the innermost live ScopedEnv's, else the machine's. Never fails.
Env& Os();

// The services of the current machine (platform/machine.h).
Env& MachineEnv();

// Makes `env` the process's Env for its lifetime (tests). `env` is not owned and must outlive the
// scope. Scopes nest; create and destroy them on one thread while no other thread calls the layer.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env* env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// Forwards every call to a target, so a test overrides only the call it wants to break.
class EnvWrapper : public Env {
 public:
  // target must outlive the wrapper; by default the machine's services.
  explicit EnvWrapper(Env& target = MachineEnv()) : target_(target) {}
  Env& target() const { return target_; }

  ApiRet OpenFile(const std::string& path, const char* mode, File* file) override {
    return target_.OpenFile(path, mode, file);
  }
  ApiRet DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  ApiRet CopyFile(const std::string& from, const std::string& to, uint32_t option) override {
    return target_.CopyFile(from, to, option);
  }
  ApiRet MoveReplace(const std::string& from, const std::string& to) override {
    return target_.MoveReplace(from, to);
  }
  ApiRet MoveFile(const std::string& from, const std::string& to) override {
    return target_.MoveFile(from, to);
  }
  ApiRet CreateDir(const std::string& path) override { return target_.CreateDir(path); }
  ApiRet DeleteDir(const std::string& path) override { return target_.DeleteDir(path); }
  ApiRet QueryPathInfo(const std::string& path, FileStatus* status) override {
    return target_.QueryPathInfo(path, status);
  }
  ApiRet SetFileTimes(const std::string& path, time_t accessTime,
                      time_t modificationTime) override {
    return target_.SetFileTimes(path, accessTime, modificationTime);
  }
  ApiRet SetReadOnly(const std::string& path, bool readOnly) override {
    return target_.SetReadOnly(path, readOnly);
  }
  ApiRet ReplaceModule(const std::string& path) override { return target_.ReplaceModule(path); }
  ApiRet FindFirst(const std::string& pattern, uint32_t attributes, FindHandle* handle,
                   FindResult* result) override {
    return target_.FindFirst(pattern, attributes, handle, result);
  }
  ApiRet FindNext(FindHandle handle, FindResult* result) override {
    return target_.FindNext(handle, result);
  }
  ApiRet FindClose(FindHandle handle) override { return target_.FindClose(handle); }
  ApiRet OpenProgramFile(const char* argv0, File* file) override {
    return target_.OpenProgramFile(argv0, file);
  }
  ApiRet CreateThread(ThreadEntry entry, void* argument, size_t stackBytes) override {
    return target_.CreateThread(entry, argument, stackBytes);
  }
  ApiRet SetDefaultDisk(uint32_t drive) override { return target_.SetDefaultDisk(drive); }
  uint32_t QueryCurrentDisk() override { return target_.QueryCurrentDisk(); }
  ApiRet SetCurrentDir(const std::string& path) override { return target_.SetCurrentDir(path); }
  ApiRet QueryCurrentDir(uint32_t drive, std::string* dir) override {
    return target_.QueryCurrentDir(drive, dir);
  }
  ApiRet QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values, uint32_t count) override {
    return target_.QuerySysInfo(first, last, values, count);
  }
  ApiRet QueryFsInfo(uint32_t drive, uint32_t level, FsAllocation* allocation) override {
    return target_.QueryFsInfo(drive, level, allocation);
  }
  ApiRet SetHardErrors(uint32_t mode) override { return target_.SetHardErrors(mode); }
  ApiRet GetInfoBlocks(ProcessInfoBlock** process) override {
    return target_.GetInfoBlocks(process);
  }
  ApiRet LoadModule(const std::string& name, ModuleHandle* handle) override {
    return target_.LoadModule(name, handle);
  }
  ApiRet QueryProcAddr(ModuleHandle handle, const std::string& name, void** entry) override {
    return target_.QueryProcAddr(handle, name, entry);
  }
  ApiRet QueryModuleHandle(const std::string& name, ModuleHandle* handle) override {
    return target_.QueryModuleHandle(name, handle);
  }
  ApiRet FreeModule(ModuleHandle handle) override { return target_.FreeModule(handle); }
  ApiRet CreateQueue(QueueHandle* queue, uint32_t flags, const std::string& name) override {
    return target_.CreateQueue(queue, flags, name);
  }
  ApiRet StartSession(const StartData& data, uint32_t* sessionId, uint32_t* pid) override {
    return target_.StartSession(data, sessionId, pid);
  }
  ApiRet ReadQueue(QueueHandle queue, RequestData* request, uint32_t* length, void** element,
                   uint32_t elementCode, uint32_t wait, uint8_t* priority) override {
    return target_.ReadQueue(queue, request, length, element, elementCode, wait, priority);
  }
  ApiRet FreeMem(void* memory) override { return target_.FreeMem(memory); }
  ApiRet CloseQueue(QueueHandle queue) override { return target_.CloseQueue(queue); }
  ApiRet OpenMutexSem(const std::string& name, MutexHandle* handle) override {
    return target_.OpenMutexSem(name, handle);
  }
  ApiRet RequestMutexSem(MutexHandle handle, uint32_t timeout) override {
    return target_.RequestMutexSem(handle, timeout);
  }
  ApiRet ReleaseMutexSem(MutexHandle handle) override { return target_.ReleaseMutexSem(handle); }
  ApiRet CloseMutexSem(MutexHandle handle) override { return target_.CloseMutexSem(handle); }
  ApiRet OpenDevice(const std::string& name, DeviceHandle* handle) override {
    return target_.OpenDevice(name, handle);
  }
  ApiRet DevIoCtl(DeviceHandle handle, uint32_t category, uint32_t function, const void* parameters,
                  uint32_t parameterLength, void* data, uint32_t dataLength) override {
    return target_.DevIoCtl(handle, category, function, parameters, parameterLength, data,
                            dataLength);
  }
  ApiRet CloseDevice(DeviceHandle handle) override { return target_.CloseDevice(handle); }
  ObjectHandle CreateObject(const std::string& className, const std::string& title,
                            const std::string& setup, const std::string& location,
                            uint32_t option) override {
    return target_.CreateObject(className, title, setup, location, option);
  }
  ObjectHandle QueryObject(const std::string& objectId) override {
    return target_.QueryObject(objectId);
  }
  ApiRet DestroyObject(const std::string& objectId) override {
    return target_.DestroyObject(objectId);
  }

 private:
  Env& target_;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_ENV_H_
