// A picture of a whole machine folder for tests that must show a machine came back to an earlier
// state: every file's bytes and mode, every folder and its mode, and the desktop objects.
//
//   const MachineSnapshot fresh = SnapshotMachine(machine);
//   ... install, uninstall ...
//   EXPECT_EQ(SnapshotDifferences(fresh, SnapshotMachine(machine), {"C/CONFIG.QEB"}), "");
#ifndef QUARIX_TESTING_MACHINE_SNAPSHOT_H_
#define QUARIX_TESTING_MACHINE_SNAPSHOT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quarix::testing {

struct MachineSnapshot {
  // Path relative to the machine folder ("C/VORN/readme.txt") -> "folder 0755" or
  // "file 0644 " followed by the file's bytes (a link: "link " and its target).
  std::map<std::string, std::string> entries;
  // Path -> the modification time of each file, in nanoseconds (folders' times change with what
  // they hold and are not taken).
  std::map<std::string, int64_t> dates;
  // Each desktop object as the store writes it: handle, class, title, ID, location, setup.
  std::vector<std::string> desktop;
};

// The desktop store's own files (desktop.db, desktop.lock) are not entries: the objects stand for
// them, and a store rewritten with the same objects is the same desktop. Fails the test (Fail) when
// the folder cannot be read.
MachineSnapshot SnapshotMachine(const std::string& machineDir);

// What an installation leaves on purpose, since its install log does not record it, so that an
// undone installation may differ in it: the install log itself, the CONFIG.SYS backup, and the
// emulation's own files beside the drives (the setup session's log and queue registry, a
// restart's log, the named semaphores' lock files).
inline const std::vector<std::string> kLeftByAnInstallation = {"C/OS2/INSTALL/QUARIX.LOG",
                                                               "C/CONFIG.QEB",
                                                               "sessions.log",
                                                               "queues",
                                                               "reboot.log",
                                                               "semaphores"};

// One line per difference ("only before: C/VORN", "only after: ...", "changed: C/CONFIG.SYS",
// "desktop before: ...", "desktop after: ..."; with `dates` also "date changed: ..." for a file
// whose bytes and mode are the same but not its modification time); empty when the two are the
// same. Entries equal to or inside a path of `ignore` (relative, "/" separators) are not compared.
std::string SnapshotDifferences(const MachineSnapshot& before, const MachineSnapshot& after,
                                const std::vector<std::string>& ignore = {}, bool dates = false);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_MACHINE_SNAPSHOT_H_
