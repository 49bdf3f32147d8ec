// The CONFIG.SYS editor.
#ifndef QUARIX_ACTIONS_CONFIG_SYS_H_
#define QUARIX_ACTIONS_CONFIG_SYS_H_

namespace quarix {

// Applies the header's CONFIG.SYS lists to configSysPath and records every line
// removed or added in the install log. 0 written; 1 not readable or not
// writable.
int EditConfigSys();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_CONFIG_SYS_H_
