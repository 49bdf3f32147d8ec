// The emulated TCP/IP FTP library's "ftpget": a real FTP download with libcurl. Internal to the
// platform layer; programs reach it through Mods().QueryProcAddr.
#ifndef QUARIX_PLATFORM_FTP_GET_H_
#define QUARIX_PLATFORM_FTP_GET_H_

#include <string>

namespace platform {

// Downloads remoteFile from host into the OS/2 path localFile (mode "w" replaces it, "a" appends),
// logging in as userid/password (anonymous FTP takes an e-mail address as password). The machine's
// update.server answers for the vendor's server name and for an empty host or "default".
// transferType 1 is ASCII, any other value binary. The local file is written only after the whole
// transfer succeeded, and then under a name of its own beside it that is renamed over it: a
// failure at any point leaves localFile as it was and no other file behind. A read-only localFile
// is refused. Time-outs: the call fails when it takes longer than the machine's ftpapi.timeout
// (60 s by default), when connecting takes longer than 10 s, or when the transfer stalls (less than
// 1 byte/s) for 30 s; the two shorter limits are cut to ftpapi.timeout when that is shorter.
// Returns 0 on success, non-zero on any failure. Blocks the calling thread, which may be one with a
// small stack (the transfer runs on a thread of its own); safe to call from several threads.
// libcurl ("libcurl.so.4") is loaded on the first call, not linked: when it cannot be loaded every
// call fails (non-zero), like a failed transfer.
int FtpGet(const char* host, const char* userid, const char* password, const char* account,
           const char* localFile, const char* remoteFile, const char* mode, int transferType);

// The host[:port] that FtpGet connects to for a given host argument.
std::string FtpServerFor(const std::string& host);

}  // namespace platform

#endif  // QUARIX_PLATFORM_FTP_GET_H_
