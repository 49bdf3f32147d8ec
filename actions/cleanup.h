// Deleting the files the latest log section of this product and version recorded.
#ifndef QUARIX_ACTIONS_CLEANUP_H_
#define QUARIX_ACTIONS_CLEANUP_H_

#include <cstdint>

#include "core/install_context.h"

namespace quarix {

struct [[nodiscard]] CleanupResult {
  uint32_t removed = 0;  // recorded files deleted now
  // Recorded files still there: their delete failed for another reason than the file being gone
  // already (read-only, in use, ...).
  uint32_t left = 0;
};

// Deletes every file the latest "<FileInst>" records in ctx's log of this product and version name,
// stepping filesDone back by one per record; a record right before the "<FileRemoved>" record of
// its path is passed over (the run deleted that file itself, and was never counted for it). Runs on
// the wizard thread after the log has been closed. Sets cleanupDone first. A log that cannot be
// read, or holds no section of this product and version, deletes nothing.
CleanupResult RemoveInstalledFiles(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CLEANUP_H_
