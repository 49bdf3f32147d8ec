// The object store behind the Workplace Shell stand-in: MACHINE/desktop.db, one object a line,
// fields separated by tabs, with "\\", "\t", "\n" and "\r" escaped inside fields. Lines starting
// with "#" are comments. A machine without the file holds only the predefined objects
// (<WP_DESKTOP>, <WP_OS2SYS>, <WP_CONFIG>, <WP_SYSTEM>, ...).
//
// Several processes may use one machine: every change takes an exclusive lock on
// MACHINE/desktop.lock (flock), reads the store, and writes it back through a temporary file
// renamed into place, so a reader never sees half a store.
#ifndef QUARIX_PLATFORM_WORKPLACE_STORE_H_
#define QUARIX_PLATFORM_WORKPLACE_STORE_H_

#include <string>
#include <vector>

#include "platform/workplace.h"

namespace platform {

// The objects every machine starts with, parents before children.
std::vector<DesktopObject> PredefinedDesktopObjects();

// Whether the object ID is one of the predefined objects' (compared exactly).
bool IsPredefinedObjectId(const std::string& objectId);

// One store line (without line end) for an object, and back. ParseDesktopLine returns false for a
// line that does not hold six fields with a non-zero handle.
std::string FormatDesktopLine(const DesktopObject& object);
bool ParseDesktopLine(const std::string& line, DesktopObject* object);

// Whether objects can be placed in an object of this class.
bool IsFolderClass(const std::string& className);

// The value of the first KEY=value setting of a setup string whose key equals key without regard to
// case ("" when absent).
std::string SetupValue(const std::string& setup, const std::string& key);

// Runs change on the store of machineDir under the machine's lock and writes the store back when
// change returns true. False when the store cannot be locked or written.
template <typename Change>
bool ChangeDesktop(const std::string& machineDir, Change change);

// Lock-taking read and write used by ChangeDesktop (exposed for the template).
class DesktopLock {
 public:
  DesktopLock(const std::string& machineDir, bool exclusive);
  ~DesktopLock();
  DesktopLock(const DesktopLock&) = delete;
  DesktopLock& operator=(const DesktopLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
// The objects and the next handle to give out (handles are never given out twice, also after an
// object was replaced).
struct DesktopStore {
  std::vector<DesktopObject> objects;
  ObjectHandle nextHandle = 1;
};
DesktopStore LoadDesktopUnlocked(const std::string& machineDir);
bool SaveDesktopUnlocked(const std::string& machineDir, const DesktopStore& store);

template <typename Change>
bool ChangeDesktop(const std::string& machineDir, Change change) {
  DesktopLock lock(machineDir, true);
  if (!lock.locked()) return false;
  DesktopStore store = LoadDesktopUnlocked(machineDir);
  if (!change(store)) return true;
  return SaveDesktopUnlocked(machineDir, store);
}

}  // namespace platform

#endif  // QUARIX_PLATFORM_WORKPLACE_STORE_H_
