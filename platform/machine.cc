// Loading the machine folder and choosing the machine of this process.
#include "platform/machine.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

std::mutex machineMutex;
// Every machine loaded by this process stays alive to its end, so that a reference from
// CurrentMachine() stays valid when a test or tool switches machines.
std::deque<std::unique_ptr<Machine>>& LoadedMachines() {
  static auto* machines = new std::deque<std::unique_ptr<Machine>>;
  return *machines;
}
const Machine* current = nullptr;

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// mkdir -p for the folders above the default machine.
void MakeParents(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

}  // namespace

std::string Machine::DriveFolderPath(char letter) const {
  if (root.empty()) return "";  // no machine
  letter = ToUpperAscii(letter);
  if (letter < 'A' || letter > 'Z') return "";
  return root + "/" + letter;
}

std::string Machine::DriveFolder(char letter) const {
  std::string folder = DriveFolderPath(letter);
  return !folder.empty() && IsDirectory(folder) ? folder : "";
}

std::vector<char> Machine::Drives() const {
  std::vector<char> drives;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (!DriveFolder(c).empty()) drives.push_back(c);
  }
  return drives;
}

bool LoadMachine(const std::string& dir, Machine* machine, std::string* error) {
  char resolved[PATH_MAX];
  if (dir.empty() || realpath(dir.c_str(), resolved) == nullptr || !IsDirectory(resolved)) {
    *error = "machine folder '" + dir + "' does not exist";
    return false;
  }
  std::string root = resolved;
  std::ifstream in(root + "/machine.ini", std::ios::binary);
  if (!in) {
    *error = "'" + dir + "' is not a machine: it has no machine.ini (create one with " +
             "quarix-machine init)";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  MachineSettings settings;
  std::string message;
  if (!ParseMachineIni(text.str(), &settings, &message)) {
    *error = root + "/" + message;
    return false;
  }
  machine->root = root;
  machine->settings = settings;
  return true;
}

std::string DefaultMachinePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return base + "/quarix/machine";
}

bool LoadMachineFromEnvironment(Machine* machine, std::string* error) {
  std::string dir;
  const char* named = std::getenv("QUARIX_MACHINE");
  if (named != nullptr && named[0] != '\0') {
    dir = named;
  } else {
    dir = DefaultMachinePath();
    if (!FileExists(dir + "/machine.ini")) {
      MakeParents(dir);
      // Another process may create it at the same time; its machine is as good as ours.
      std::string initError;
      if (!InitMachine(dir, MachineInitOptions{}, &initError) &&
          !FileExists(dir + "/machine.ini")) {
        *error = "default machine: " + initError;
        return false;
      }
    }
  }
  return LoadMachine(dir, machine, error);
}

namespace {

// Chooses the process's machine from the environment. Called with machineMutex held and no machine
// chosen yet.
bool LoadFromEnvironment(std::string* error) {
  auto machine = std::make_unique<Machine>();
  if (!LoadMachineFromEnvironment(machine.get(), error)) return false;
  current = machine.get();
  LoadedMachines().push_back(std::move(machine));
  return true;
}

}  // namespace

bool LoadCurrentMachine(std::string* error) {
  std::lock_guard<std::mutex> lock(machineMutex);
  if (current != nullptr) return true;
  return LoadFromEnvironment(error);
}

const Machine& CurrentMachine() {
  std::lock_guard<std::mutex> lock(machineMutex);
  if (current != nullptr) return *current;
  std::string error;
  if (!LoadFromEnvironment(&error)) {
    // Without a machine every service fails (no drive exists); the program's entry point has been
    // told why by LoadCurrentMachine.
    static const Machine* none = new Machine;
    return *none;
  }
  return *current;
}

bool UseMachine(const std::string& dir, std::string* error) {
  auto machine = std::make_unique<Machine>();
  if (!LoadMachine(dir, machine.get(), error)) return false;
  {
    std::lock_guard<std::mutex> lock(machineMutex);
    current = machine.get();
    LoadedMachines().push_back(std::move(machine));
  }
  ResetCurrentDirectories();
  return true;
}

}  // namespace platform
