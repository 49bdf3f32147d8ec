// The emulated OS/2 machine: a folder with machine.ini and one sub-folder per drive letter.
//
// Which machine a process uses: the folder named by QUARIX_MACHINE, else the default machine
// ${XDG_DATA_HOME:-~/.local/share}/quarix/machine, created on first use as a Warp 4 FixPak 15
// system booted from C:.
#ifndef QUARIX_PLATFORM_MACHINE_H_
#define QUARIX_PLATFORM_MACHINE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Settings of machine.ini; every key is optional.
struct MachineSettings {
  char boot = 'C';                               // boot drive letter, upper case
  std::map<char, uint64_t> freeMegabytes;        // free.X: overrides the host's free space
  std::vector<std::string> modulesLoaded;        // modules.loaded, upper case names
  bool ftpapi = true;                            // the TCP/IP FTP library is installed
  std::string updateServer = "ftp.marowin.com";  // host[:port] of the update server
  std::string oemhlp = "host";                   // "host", "none" or a fixture file path
  bool dos = true;                               // the DOS$ device is present
  int screenWidth = 1024;                        // screen size for headless runs
  int screenHeight = 768;
  // ftpapi.timeout: the longest one ftpget may take, in seconds (1 to 3600). Connecting may take
  // at most the smaller of this and 10 s, a transfer may stall for the smaller of this and 30 s.
  int ftpTimeoutSeconds = 60;
};

// Parses machine.ini text. Returns false and sets *error to a message naming the offending key or
// value ("machine.ini: unknown key 'x'") on an unknown key or a bad value.
bool ParseMachineIni(const std::string& text, MachineSettings* settings, std::string* error);

// Checks one key and value as `quarix-machine set` would write them. Same messages.
bool ValidateMachineKey(const std::string& key, const std::string& value, std::string* error);

struct Machine {
  std::string root;  // absolute host path of the machine folder, no trailing slash
  MachineSettings settings;

  // Host folder of a drive ("ROOT/C"); empty when the machine has no such drive folder.
  std::string DriveFolder(char letter) const;
  // Where the host folder of a drive is when it exists ("ROOT/C"), without looking; empty for no
  // machine or a character that is not a drive letter.
  std::string DriveFolderPath(char letter) const;
  // Drive letters present (folders A..Z that exist), in order.
  std::vector<char> Drives() const;
};

// Loads a machine folder. False with a message when the folder or machine.ini is unusable.
bool LoadMachine(const std::string& dir, Machine* machine, std::string* error);

// Loads the machine the environment names: the folder of QUARIX_MACHINE, else the default machine,
// created first when it does not exist. False with a message.
bool LoadMachineFromEnvironment(Machine* machine, std::string* error);

// Loads the machine of this process, from QUARIX_MACHINE or the default machine (created then if
// missing), unless one is loaded already. False with a message naming the folder or the offending
// machine.ini line when it cannot be loaded. Programs call it first, before any other call of the
// layer, and end with that message when it fails.
bool LoadCurrentMachine(std::string* error);

// The machine of this process, loaded on first use as LoadCurrentMachine does. When it cannot be
// loaded, a machine without drives, on which every service fails. Thread-safe.
const Machine& CurrentMachine();

// Makes the process use another machine folder (tests, tools). Resets the current drive and
// directories. Returns false with a message when the folder cannot be loaded.
bool UseMachine(const std::string& dir, std::string* error);

// Path of the default machine folder.
std::string DefaultMachinePath();

// What `quarix-machine init` and the default machine create.
struct MachineInitOptions {
  char boot = 'C';
  std::string os = "warp4";  // "2.x", "warp3", "warp4" or "none" (no SYSLEVEL.OS2)
  int fixpak = 15;
  std::optional<int> fpk;    // also write SYSLEVEL.FPK with this FixPak number
  std::string drives = "C";  // drive folders to create; the boot drive is always created
};

// Creates a machine folder (which may exist but must not hold a machine.ini) with its drives,
// machine.ini, CONFIG.SYS, \OS2\INSTALL with the level files and the \OS2\CMD.EXE marker. Writes
// into a temporary folder beside it and renames it into place, so nothing is half-written on
// failure. False with a message on bad options or a failing write.
bool InitMachine(const std::string& dir, const MachineInitOptions& options, std::string* error);

// Writes one key into DIR/machine.ini (replacing an existing line of that key).
bool SetMachineKey(const std::string& dir, const std::string& key, const std::string& value,
                   std::string* error);

}  // namespace platform

#endif  // QUARIX_PLATFORM_MACHINE_H_
