#include "actions/reboot.h"

#include "platform/env.h"

namespace quarix {

uint32_t RebootSystem() {
  platform::Env& os = platform::Os();
  platform::DeviceHandle dos = 0;
  if (const platform::ApiRet rc = os.OpenDevice("\\DEV\\DOS$", &dos); rc != platform::NO_ERROR) {
    return rc;
  }
  // Category 0xD5, function 0xAB: restart. On success the call does not return; a refused request
  // is not reported.
  os.DevIoCtl(dos, 0xD5, 0xAB, nullptr, 0, nullptr, 0);
  return os.CloseDevice(dos);
}

}  // namespace quarix
