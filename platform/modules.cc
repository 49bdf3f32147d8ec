// Modules of the emulated machine.
#include "platform/modules.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/ftp_get.h"
#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/text.h"

namespace platform {
namespace {

// Every load of FTPAPI returns this one handle; handles for modules in modules.loaded are numbered
// from nextHandle, which starts above it.
constexpr ModuleHandle kFtpApiHandle = 0x1001;

// "c:\os2\dll\Qebpmi.dll" and "QEBPMI" name the same module.
std::string ModuleName(const std::string& name) {
  std::string n = name;
  size_t cut = n.find_last_of("\\/:");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  n = UpperAscii(n);
  // ".DLL" is stripped only when a name precedes it, so "X.DLL" becomes "X" and ".DLL" alone stays
  // unchanged.
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DLL") == 0) n.resize(n.size() - 4);
  return n;
}

// What this process has loaded.
struct LoadedModules {
  std::mutex mutex;
  // Loads not yet freed; the FTPAPI handle counts as valid only while this is above zero.
  int ftpApiLoads = 0;
  std::map<std::string, ModuleHandle> systemHandles;  // modules the system holds loaded
  ModuleHandle nextHandle = 0x2001;
};

LoadedModules& Loaded() {
  static auto* loaded = new LoadedModules;
  return *loaded;
}

}  // namespace

ApiRet MachineServices::LoadModule(const std::string& name, ModuleHandle* handle) {
  // Load is refused unless the name is FTPAPI and the current machine's ftpapi setting is on.
  if (ModuleName(name) != "FTPAPI" || !CurrentMachine().settings.ftpapi) {
    return ERROR_MOD_NOT_FOUND;
  }
  std::lock_guard<std::mutex> lock(Loaded().mutex);
  ++Loaded().ftpApiLoads;
  *handle = kFtpApiHandle;
  return NO_ERROR;
}

ApiRet MachineServices::QueryProcAddr(ModuleHandle handle, const std::string& name, void** entry) {
  {
    std::lock_guard<std::mutex> lock(Loaded().mutex);
    // The lock covers only the handle check; the name lookup below needs no shared state.
    if (handle != kFtpApiHandle || Loaded().ftpApiLoads == 0) return ERROR_INVALID_HANDLE;
  }
  if (name != "ftpget") return ERROR_PROC_NOT_FOUND;
  FtpGetFunction function = &FtpGet;
  *entry = reinterpret_cast<void*>(function);
  return NO_ERROR;
}

ApiRet MachineServices::QueryModuleHandle(const std::string& name, ModuleHandle* handle) {
  const std::string wanted = ModuleName(name);
  std::lock_guard<std::mutex> lock(Loaded().mutex);
  if (wanted == "FTPAPI" && Loaded().ftpApiLoads > 0) {
    *handle = kFtpApiHandle;
    return NO_ERROR;
  }
  for (const auto& loaded : CurrentMachine().settings.modulesLoaded) {
    if (ModuleName(loaded) == wanted) {
      // try_emplace gives a name the same handle on every later query; nextHandle advances only
      // when a new name is added.
      auto [it, added] = Loaded().systemHandles.try_emplace(wanted, Loaded().nextHandle);
      if (added) ++Loaded().nextHandle;
      *handle = it->second;
      return NO_ERROR;
    }
  }
  return ERROR_MOD_NOT_FOUND;
}

ApiRet MachineServices::FreeModule(ModuleHandle handle) {
  std::lock_guard<std::mutex> lock(Loaded().mutex);
  // Each free undoes one load, so a free after the last one is refused.
  if (handle != kFtpApiHandle || Loaded().ftpApiLoads == 0) return ERROR_INVALID_HANDLE;
  --Loaded().ftpApiLoads;
  return NO_ERROR;
}

}  // namespace platform
