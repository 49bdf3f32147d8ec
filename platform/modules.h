// Modules of the emulated machine: loading the TCP/IP FTP library and asking whether a module is
// loaded system-wide.
#ifndef QUARIX_PLATFORM_MODULES_H_
#define QUARIX_PLATFORM_MODULES_H_

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {

using ModuleHandle = uint32_t;

// The FTP library's "ftpget": fetches remoteFile from host into localFile (an OS/2 path; mode "w"
// creates or replaces it); type 3 is binary. Returns 0 on success, non-zero on any failure. Blocks
// the calling thread; connect and transfer have time-outs.
using FtpGetFunction = int (*)(const char* host, const char* userid, const char* password,
                               const char* account, const char* localFile, const char* remoteFile,
                               const char* mode, int transferType);

}  // namespace platform

#endif  // QUARIX_PLATFORM_MODULES_H_
