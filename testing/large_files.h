// Helpers for the few tests that move gigabytes (entries and archives past 4 GiB): whether the
// build is a sanitizer build, where they are too slow, and how much room a disk has.
#ifndef QUARIX_TESTING_LARGE_FILES_H_
#define QUARIX_TESTING_LARGE_FILES_H_

#include <cstdint>
#include <string>

namespace quarix::testing {

// True in a sanitizer build (QUARIX_SANITIZE): a test that streams gigabytes takes minutes there
// and skips itself, saying so.
bool SanitizerBuild();

// Free bytes for an unprivileged writer on the file system that holds `folder`; 0 when it cannot
// be asked.
uint64_t FreeBytes(const std::string& folder);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_LARGE_FILES_H_
