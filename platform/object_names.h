// Names of system-wide objects of the machine (queues "\QUEUES\CHILD.QUE", semaphores
// "\SEM32\QUARIX\CONFIG.SYS") as the file names that stand for them inside the machine folder.
// Internal to the platform layer.
#ifndef QUARIX_PLATFORM_OBJECT_NAMES_H_
#define QUARIX_PLATFORM_OBJECT_NAMES_H_

#include <string>

namespace platform {

// "\QUEUES\CHILD.QUE" -> "QUEUES_CHILD.QUE.lock": one flat file name per object name, the
// same for every spelling that differs only in case or separators.
std::string ObjectLockFileName(const std::string& name);

}  // namespace platform

#endif  // QUARIX_PLATFORM_OBJECT_NAMES_H_
