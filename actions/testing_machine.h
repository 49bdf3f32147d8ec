// A throw-away machine for the unit tests of the install actions: a small
// machine folder in a temporary host folder, made the process's machine, with a
// fresh InstallState whose log stream is a temporary file the test can read
// back.
#ifndef QUARIX_ACTIONS_TESTING_MACHINE_H_
#define QUARIX_ACTIONS_TESTING_MACHINE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/install_state.h"
#include "platform/machine.h"

namespace quarix::testing_machine {

class ThrowAwayMachine {
 public:
  // machineIni: the text of machine.ini (e.g. "oemhlp = none\n").
  explicit ThrowAwayMachine(const std::string& machineIni = "") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarix-actions-XXXXXX");
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    host_ = made;
    root_ = host_ + "/machine";
    std::string error;
    // The smallest machine these tests need: drive C with \OS2\INSTALL and a
    // CONFIG.SYS.
    std::filesystem::create_directories(root_ + "/C/OS2/INSTALL");
    WriteFile(root_ + "/machine.ini", machineIni);
    WriteFile(root_ + "/C/CONFIG.SYS", "");
    if (!platform::UseMachine(root_, &error)) {
      ADD_FAILURE() << error;
      throw std::runtime_error(error);
    }
    ResetState();
    log_ = std::tmpfile();
    State().logFile = log_;
  }
  ~ThrowAwayMachine() {
    if (State().logFile == log_) State().logFile = nullptr;
    if (log_ != nullptr) std::fclose(log_);
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
  }
  ThrowAwayMachine(const ThrowAwayMachine&) = delete;
  ThrowAwayMachine& operator=(const ThrowAwayMachine&) = delete;

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  const std::string& root() const { return root_; }
  // Host path of a file of drive C ("CONFIG.SYS", "OS2/INSTALL/QUARIX.LOG").
  std::string DriveC(const std::string& relative) const {
    return root_ + "/C/" + relative;
  }

  // Everything written to State().logFile so far.
  std::string LogText() const {
    std::fflush(log_);
    std::string text;
    std::rewind(log_);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, log_)) > 0)
      text.append(buffer, got);
    std::fseek(log_, 0, SEEK_END);
    return text;
  }

 private:
  std::string host_, root_;
  FILE* log_ = nullptr;
};

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteHost(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace quarix::testing_machine

#endif  // QUARIX_ACTIONS_TESTING_MACHINE_H_
