// A throw-away machine for the platform layer's own tests: a fresh machine
// folder made by InitMachine in a temporary host folder, made the process's
// machine.
#ifndef QUARIX_PLATFORM_TEST_MACHINE_H_
#define QUARIX_PLATFORM_TEST_MACHINE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/machine.h"
#include "platform/paths.h"

namespace platform::testing {

// Each instance owns its temporary folder and deletes it on destruction, which is why copying is
// deleted: two copies would remove the same folder.
class TestMachine {
 public:
  explicit TestMachine(const std::string& drives = "CD",
                       const std::string& ini = "") {
    // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the path of
    // the folder it created.
    std::string pattern =
        std::filesystem::temp_directory_path() / "quarix-platform-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    host_ = pattern;
    root_ = host_ + "/machine";
    MachineInitOptions options;
    options.drives = drives;
    std::string error;
    if (!InitMachine(root_, options, &error)) throw std::runtime_error(error);
    // Written after InitMachine and truncating any file it made, and before UseMachine, so the
    // machine is made current with this machine.ini in place.
    if (!ini.empty()) Write("machine.ini", ini);
    if (!UseMachine(root_, &error)) throw std::runtime_error(error);
  }
  ~TestMachine() {
    std::error_code ignored;
    // Errors go into ignored rather than being thrown, so the destructor cannot throw while a test
    // is unwinding.
    for (auto it =
             std::filesystem::recursive_directory_iterator(host_, ignored);
         it != std::filesystem::recursive_directory_iterator();
         it.increment(ignored)) {
      // Adding owner write permission lets remove_all delete entries inside folders a test made
      // read-only.
      std::filesystem::permissions(it->path(),
                                   std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(host_, ignored);
  }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  const std::string& root() const { return root_; }
  const std::string& host() const {
    return host_;
  }  // the temporary folder around root
  // Host path of a name relative to the machine folder ("C/OS2").
  std::string Host(const std::string& relative) const {
    return root_ + "/" + relative;
  }

  // Missing parent folders are created first; an existing file is truncated, and no failure is
  // reported.
  void Write(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories(
        std::filesystem::path(Host(relative)).parent_path());
    std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
    out << content;
  }
  // A file that cannot be opened gives empty text.
  std::string Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Host(relative));
  }

 private:
  std::string host_;
  std::string root_;
};

}  // namespace platform::testing

#endif  // QUARIX_PLATFORM_TEST_MACHINE_H_
