// The directory of an earlier installation, read back from the install log: the default the
// destination page offers.
#ifndef QUARIX_ACTIONS_PREVIOUS_DIR_H_
#define QUARIX_ACTIONS_PREVIOUS_DIR_H_

#include <string>

namespace quarix {

// Returns previousDir: the boot drive's VORN directory, or the directory of the last "<...>" line
// of the log that names vxoption.exe.
const std::string& FindPreviousInstallDir();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_PREVIOUS_DIR_H_
