// Modules of the emulated machine: loading the TCP/IP FTP library and asking whether a module
// is loaded system-wide.
#ifndef QUARIX_PLATFORM_MODULES_H_
#define QUARIX_PLATFORM_MODULES_H_

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {

using ModuleHandle = uint32_t;

// The FTP library's "ftpget": fetches remoteFile from host into localFile (an OS/2 path;
// mode "w" creates or replaces it); type 3 is binary. Returns 0 on success, non-zero on any
// failure. Blocks the calling thread; connect and transfer have time-outs.
using FtpGetFunction = int (*)(const char* host, const char* userid, const char* password,
                               const char* account, const char* localFile,
                               const char* remoteFile, const char* mode, int transferType);

class Modules {
 public:
  virtual ~Modules() = default;
  // DosLoadModule. "FTPAPI" loads when machine.ini says ftpapi = yes (the default);
  // other names give ERROR_MOD_NOT_FOUND. Names are compared without regard to case.
  virtual ApiRet LoadModule(const std::string& name, ModuleHandle* handle) = 0;
  // DosQueryProcAddr by name: FTPAPI's "ftpget" gives an FtpGetFunction.
  virtual ApiRet QueryProcAddr(ModuleHandle handle, const std::string& name, void** entry) = 0;
  // DosQueryModuleHandle: NO_ERROR when the name is in modules.loaded of machine.ini (or
  // loaded by this process), else ERROR_MOD_NOT_FOUND.
  virtual ApiRet QueryModuleHandle(const std::string& name, ModuleHandle* handle) = 0;
  virtual ApiRet FreeModule(ModuleHandle handle) = 0;
};

Modules& Mods();
void SetModules(Modules* replacement);  // null restores the real one

}  // namespace platform

#endif  // QUARIX_PLATFORM_MODULES_H_
