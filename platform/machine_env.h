// The Env of the emulated machine. Internal to the platform layer: programs reach it through Os()
// or MachineEnv() (platform/env.h).
//
// One object serves the whole process. Each concern implements its calls in a file of its own, with
// the state it needs kept there: files.cc (files and folders), paths.cc (current drive and
// directory), sysinfo.cc (system values), process.cc, modules.cc, sessions.cc, semaphores.cc,
// devices.cc and workplace.cc.
#ifndef QUARIX_PLATFORM_MACHINE_ENV_H_
#define QUARIX_PLATFORM_MACHINE_ENV_H_

#include <string>

#include "platform/env.h"

namespace platform {

// The process's one Env for the emulated machine. It has no fields: each group of overrides below
// keeps the state it needs in the file that implements it, so this class is only the list of entry
// points. Being final, none of them can be replaced by a subclass.
class MachineServices final : public Env {
 public:
  // Files and folders, implemented in files.cc; every call down to FindClose belongs to this
  // group.
  ApiRet OpenFile(const std::string& path, const char* mode, File* file) override;
  // CreateNewFile has no code of its own: it is OpenFile with the fixed mode "wbx". A change to
  // how OpenFile reads a mode string changes this call as well.
  ApiRet CreateNewFile(const std::string& path, File* file) override {
    return OpenFile(path, "wbx", file);
  }
  ApiRet DeleteFile(const std::string& path) override;
  ApiRet CopyFile(const std::string& from, const std::string& to, uint32_t option) override;
  ApiRet MoveReplace(const std::string& from, const std::string& to) override;
  ApiRet MoveFile(const std::string& from, const std::string& to) override;
  ApiRet CreateDir(const std::string& path) override;
  ApiRet DeleteDir(const std::string& path) override;
  ApiRet QueryPathInfo(const std::string& path, FileStatus* status) override;
  ApiRet SetFileTimes(const std::string& path, time_t accessTime, time_t modificationTime) override;
  ApiRet SetReadOnly(const std::string& path, bool readOnly) override;
  ApiRet ReplaceModule(const std::string& path) override;
  ApiRet FindFirst(const std::string& pattern, uint32_t attributes, FindHandle* handle,
                   FindResult* result) override;
  ApiRet FindNext(FindHandle handle, FindResult* result) override;
  ApiRet FindClose(FindHandle handle) override;

  ApiRet OpenProgramFile(const char* argv0, File* file) override;
  ApiRet CreateThread(ThreadEntry entry, void* argument, size_t stackBytes) override;

  // Current drive and directory (paths.cc). That state belongs to the machine in use: UseMachine
  // in machine.cc calls ResetCurrentDirectories after switching folders, so a drive or directory
  // set here does not carry over to another machine.
  ApiRet SetDefaultDisk(uint32_t drive) override;
  uint32_t QueryCurrentDisk() override;
  ApiRet SetCurrentDir(const std::string& path) override;
  ApiRet QueryCurrentDir(uint32_t drive, std::string* dir) override;

  ApiRet QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values, uint32_t count) override;
  ApiRet QueryFsInfo(uint32_t drive, uint32_t level, FsAllocation* allocation) override;
  ApiRet SetHardErrors(uint32_t mode) override;
  ApiRet GetInfoBlocks(ProcessInfoBlock** process) override;

  // Module calls (modules.cc). A handle from LoadModule or QueryModuleHandle is what QueryProcAddr
  // and FreeModule take.
  ApiRet LoadModule(const std::string& name, ModuleHandle* handle) override;
  ApiRet QueryProcAddr(ModuleHandle handle, const std::string& name, void** entry) override;
  ApiRet QueryModuleHandle(const std::string& name, ModuleHandle* handle) override;
  ApiRet FreeModule(ModuleHandle handle) override;

  // Queues and sessions (sessions.cc). The QueueHandle that CreateQueue fills in is the one
  // ReadQueue and CloseQueue take.
  ApiRet CreateQueue(QueueHandle* queue, uint32_t flags, const std::string& name) override;
  ApiRet StartSession(const StartData& data, uint32_t* sessionId, uint32_t* pid) override;
  ApiRet ReadQueue(QueueHandle queue, RequestData* request, uint32_t* length, void** element,
                   uint32_t elementCode, uint32_t wait, uint8_t* priority) override;
  ApiRet FreeMem(void* memory) override;
  ApiRet CloseQueue(QueueHandle queue) override;

  // Named mutex semaphores (semaphores.cc). OpenMutexSem yields the handle that the other three
  // calls take.
  ApiRet OpenMutexSem(const std::string& name, MutexHandle* handle) override;
  ApiRet RequestMutexSem(MutexHandle handle, uint32_t timeout) override;
  ApiRet ReleaseMutexSem(MutexHandle handle) override;
  ApiRet CloseMutexSem(MutexHandle handle) override;

  // Devices (devices.cc). DevIoCtl passes its parameter and data buffers with their lengths given
  // separately, so either may be empty on its own.
  ApiRet OpenDevice(const std::string& name, DeviceHandle* handle) override;
  ApiRet DevIoCtl(DeviceHandle handle, uint32_t category, uint32_t function, const void* parameters,
                  uint32_t parameterLength, void* data, uint32_t dataLength) override;
  ApiRet CloseDevice(DeviceHandle handle) override;

  // Workplace objects (workplace.cc). CreateObject and QueryObject answer with an ObjectHandle
  // instead of an ApiRet, unlike most calls of this class.
  ObjectHandle CreateObject(const std::string& className, const std::string& title,
                            const std::string& setup, const std::string& location,
                            uint32_t option) override;
  ObjectHandle QueryObject(const std::string& objectId) override;
  ApiRet DestroyObject(const std::string& objectId) override;
};

}  // namespace platform

#endif  // QUARIX_PLATFORM_MACHINE_ENV_H_
