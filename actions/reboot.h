// Restarting the system through the DOS$ device.
#ifndef QUARIX_ACTIONS_REBOOT_H_
#define QUARIX_ACTIONS_REBOOT_H_

#include <cstdint>

namespace quarix {

// Does not return when the restart request succeeds. Otherwise the open's error code, or the
// close's result when the request was refused.
uint32_t RebootSystem();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_REBOOT_H_
