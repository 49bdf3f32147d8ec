/*
 * Reads, writes and checks whole host files for the test helpers; a failed read records a test
 * failure and gives "", while a failed write ends the test through Fail.
 */
#include "testing/host_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"

namespace quarix::testing {

namespace fs = std::filesystem;

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteHostFile(const std::string& path, const std::string& content) {
  std::error_code ec;
  fs::path p(path);
  // Errors making the folders are not checked here; a missing folder then shows up as the write
  // below failing.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing before the check makes a failed flush of the buffered bytes count as a failed write.
  out.close();
  if (!out) Fail("cannot write " + path);
}

bool HostFileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is missing still counts as
  // existing.
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace quarix::testing
