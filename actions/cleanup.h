// Deleting the files the latest log section of this product and version recorded.
#ifndef QUARIX_ACTIONS_CLEANUP_H_
#define QUARIX_ACTIONS_CLEANUP_H_

namespace quarix {

// Runs on the wizard thread after the log has been closed. Sets cleanupDone first.
void RemoveInstalledFiles();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CLEANUP_H_
