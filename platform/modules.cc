// Modules of the emulated machine.
#include "platform/modules.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/ftp_get.h"
#include "platform/machine.h"

namespace platform {
namespace {

constexpr ModuleHandle kFtpApiHandle = 0x1001;

// "c:\os2\dll\Qebpmi.dll" and "QEBPMI" name the same module.
std::string ModuleName(const std::string& name) {
  std::string n = name;
  size_t cut = n.find_last_of("\\/:");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  for (char& c : n) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DLL") == 0)
    n.resize(n.size() - 4);
  return n;
}

class RealModules : public Modules {
 public:
  ApiRet LoadModule(const std::string& name, ModuleHandle* handle) override {
    if (ModuleName(name) != "FTPAPI" || !CurrentMachine().settings.ftpapi) {
      return ERROR_MOD_NOT_FOUND;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++ftpApiLoads_;
    *handle = kFtpApiHandle;
    return NO_ERROR;
  }

  ApiRet QueryProcAddr(ModuleHandle handle, const std::string& name,
                       void** entry) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (handle != kFtpApiHandle || ftpApiLoads_ == 0)
        return ERROR_INVALID_HANDLE;
    }
    if (name != "ftpget") return ERROR_PROC_NOT_FOUND;
    FtpGetFunction function = &FtpGet;
    *entry = reinterpret_cast<void*>(function);
    return NO_ERROR;
  }

  ApiRet QueryModuleHandle(const std::string& name,
                           ModuleHandle* handle) override {
    const std::string wanted = ModuleName(name);
    std::lock_guard<std::mutex> lock(mutex_);
    if (wanted == "FTPAPI" && ftpApiLoads_ > 0) {
      *handle = kFtpApiHandle;
      return NO_ERROR;
    }
    for (const auto& loaded : CurrentMachine().settings.modulesLoaded) {
      if (ModuleName(loaded) == wanted) {
        auto [it, added] = systemHandles_.try_emplace(wanted, nextHandle_);
        if (added) ++nextHandle_;
        *handle = it->second;
        return NO_ERROR;
      }
    }
    return ERROR_MOD_NOT_FOUND;
  }

  ApiRet FreeModule(ModuleHandle handle) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle != kFtpApiHandle || ftpApiLoads_ == 0)
      return ERROR_INVALID_HANDLE;
    --ftpApiLoads_;
    return NO_ERROR;
  }

 private:
  std::mutex mutex_;
  int ftpApiLoads_ = 0;
  std::map<std::string, ModuleHandle>
      systemHandles_;  // modules the system holds loaded
  ModuleHandle nextHandle_ = 0x2001;
};

std::atomic<Modules*> replacement{nullptr};

}  // namespace

Modules& Mods() {
  static auto* real = new RealModules;
  Modules* r = replacement.load();
  return r != nullptr ? *r : *real;
}

void SetModules(Modules* modules) { replacement.store(modules); }

}  // namespace platform
