/*
 * Creates a unique folder per test with mkdtemp and removes it, read-only contents included, when
 * the TempDir is destroyed.
 */
#include "testing/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quarix::testing {

namespace fs = std::filesystem;

void Fail(const std::string& message) {
  ADD_FAILURE() << message;
  throw std::runtime_error(message);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quarix-test-XXXXXX";
  // mkdtemp fills in the X's in place, so it needs a writable, NUL-terminated copy of the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    Fail("mkdtemp " + pattern + " failed: " + std::string(std::strerror(errno)));
  }
  path = buffer.data();
}

TempDir::~TempDir() { RemoveTree(path); }

void RemoveTree(const std::string& path) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    // Owner rwx is added to each entry before removal so that read-only folders can be emptied;
    // links are skipped because the change would reach their targets, and every error is ignored.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path, ec);
}

}  // namespace quarix::testing
