#include "actions/reboot.h"

#include "platform/devices.h"

namespace quarix {

uint32_t RebootSystem() {
  platform::Devices& devices = platform::Devs();
  platform::DeviceHandle dos = 0;
  if (const platform::ApiRet rc = devices.Open("\\DEV\\DOS$", &dos);
      rc != platform::NO_ERROR) {
    return rc;
  }
  // Category 0xD5, function 0xAB: restart. On success the call does not return;
  // a refused request is not reported.
  devices.IoCtl(dos, 0xD5, 0xAB, nullptr, 0, nullptr, 0);
  return devices.Close(dos);
}

}  // namespace quarix
