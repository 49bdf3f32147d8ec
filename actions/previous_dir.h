// The directory of an earlier installation, read back from the install log: the default the
// destination page offers.
#ifndef QUARIX_ACTIONS_PREVIOUS_DIR_H_
#define QUARIX_ACTIONS_PREVIOUS_DIR_H_

#include <string>

#include "core/install_state.h"

namespace quarix {

// Returns state.previousDir, set to the directory of the log's last "<FileInst>" record of
// vxoption.exe (the option utility, installed into the user directory), else the boot drive's VORN
// directory. Other records that hold the utility's path (the desktop objects') are passed over.
// Wizard thread.
const std::string& FindPreviousInstallDir(InstallState& state);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_PREVIOUS_DIR_H_
