/*
 * Reports whether the build defines the sanitizer macro, and how much room a folder's file system
 * has.
 */
#include "testing/large_files.h"

#include <sys/statvfs.h>

namespace quarix::testing {

bool SanitizerBuild() {
#ifdef QUARIX_SANITIZER_BUILD
  return true;
#else
  return false;
#endif
}

uint64_t FreeBytes(const std::string& folder) {
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return 0;
  // Free blocks available to unprivileged users times the fragment size; 1000 blocks of 4096 bytes
  // give 4096000.
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace quarix::testing
