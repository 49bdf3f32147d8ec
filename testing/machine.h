// A throw-away emulated machine made the process's machine for the length of a test.
//
//   ScopedMachine machine;                               // Warp 4 FixPak 15, drives C and D
//   ScopedMachine machine({.drives = "C", .ini = "oemhlp = none\n"});
//   machine.Write("C/CONFIG.SYS", "...");  ...  machine.Read("C/CONFIG.SYS")
//
// The machine folder lives in a TempDir removed at the end. Test threads only: create and destroy
// it while no other thread uses the platform layer.
#ifndef QUARIX_TESTING_MACHINE_H_
#define QUARIX_TESTING_MACHINE_H_

#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace quarix::testing {

struct MachineOptions {
  std::string drives = "CD";  // drive folders; the boot drive is always made
  char boot = 'C';
  std::string os = "warp4";  // "2.x", "warp3", "warp4" or "none" (no SYSLEVEL.OS2)
  int fixpak = 15;
  std::optional<int> fpk;  // also a SYSLEVEL.FPK with this FixPak number
  // Lines added to machine.ini ("oemhlp = none\nscreen = 800x600\n").
  std::string ini;
  // Only C:\OS2\INSTALL and an empty C:\CONFIG.SYS: no level files, no CMD.EXE.
  bool bare = false;
};

class ScopedMachine {
 public:
  explicit ScopedMachine(const MachineOptions& options = {});
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

  // The machine folder (absolute host path) and the temporary folder around it.
  const std::string& root() const { return root_; }
  const std::string& host() const { return dir_.path; }
  // Host path of a name relative to the machine folder ("C/OS2/INSTALL").
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  // Host path of an OS/2 path on this machine, resolved as the layer resolves it (existing names
  // matched without regard to case; the rest appended as given).
  std::string HostOf(const std::string& os2Path) const;

  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeFolder(const std::string& relative) const;

 private:
  TempDir dir_;
  std::string root_;
};

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_MACHINE_H_
