// Deleting the files the latest log section of this product and version recorded.
#ifndef QUARIX_ACTIONS_CLEANUP_H_
#define QUARIX_ACTIONS_CLEANUP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/install_context.h"

namespace quarix {

struct [[nodiscard]] CleanupResult {
  uint32_t removed = 0;  // recorded files deleted now
  // Recorded files still there: their delete failed for another reason than the file being gone
  // already (read-only, in use, ...).
  uint32_t left = 0;
  std::vector<std::string> leftFiles;  // their paths
  uint32_t putBack = 0;                // kept originals moved back under their paths
  // Originals that could not be put back, each as "PATH (kept as KEPT)": they stay kept.
  std::vector<std::string> notPutBack;
};

// Undoes the files and folders of the latest section of this product and version in ctx's log:
// deletes every file its "<FileInst>" records name, stepping filesDone back by one per record (a
// record right before the "<FileRemoved>" record of its path is passed over: the run deleted that
// file itself, and was never counted for it); puts every original its "<FileKept>" records name
// back where it was, over the run's file (one a "<FilePutBack>" record names is back already); then
// removes the folders its "<DirMade>" records name, deepest first, when they are empty. Used by the
// wizard's clean-up and the roll-back of a failed unattended run, after the log has been closed.
// Sets cleanupDone first. A log that cannot be read, or holds no section of this product and
// version, changes nothing.
CleanupResult RemoveInstalledFiles(InstallContext& ctx);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CLEANUP_H_
