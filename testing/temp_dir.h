// A fresh empty host folder for one test, removed with everything in it at the end, also when the
// test left read-only files behind (their write bits are restored first).
#ifndef QUARIX_TESTING_TEMP_DIR_H_
#define QUARIX_TESTING_TEMP_DIR_H_

#include <string>

namespace quarix::testing {

struct TempDir {
  // Under $TMPDIR (or /tmp). A folder that cannot be made fails the test (a GoogleTest failure and
  // a std::runtime_error).
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path;
};

// Removes a host folder and everything in it, read-only files included. Never fails.
void RemoveTree(const std::string& path);

// Records a GoogleTest failure with `message` and throws std::runtime_error, so that the test that
// called a helper stops there.
[[noreturn]] void Fail(const std::string& message);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_TEMP_DIR_H_
