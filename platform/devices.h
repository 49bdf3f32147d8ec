// Devices of the emulated machine: OEMHLP$ (PCI configuration space, from the host's sysfs or
// a fixture file) and DOS$ (restart).
#ifndef QUARIX_PLATFORM_DEVICES_H_
#define QUARIX_PLATFORM_DEVICES_H_

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {

using DeviceHandle = uint32_t;

class Devices {
 public:
  virtual ~Devices() = default;
  // DosOpen of a device name ("OEMHLP$", "\DEV\DOS$"). ERROR_FILE_NOT_FOUND (or
  // ERROR_OPEN_FAILED) when the device is absent: OEMHLP$ with oemhlp = none, DOS$ with
  // dos = no.
  virtual ApiRet Open(const std::string& name, DeviceHandle* handle) = 0;
  // DosDevIOCtl. OEMHLP$ category 0x80 function 0x0B: subfunction 0 (PCI BIOS information;
  // data: return code, mechanism, major, minor, last bus) and 3 (32-bit configuration read;
  // parameters: 3, bus, device*8+function, offset, size 4; data: return code, value; a
  // function that is not there reads 0xFFFFFFFF). DOS$ category 0xD5 function 0xAB: appends
  // a line to MACHINE/reboot.log and ends the process (does not return).
  virtual ApiRet IoCtl(DeviceHandle handle, uint32_t category, uint32_t function,
                       const void* parameters, uint32_t parameterLength, void* data,
                       uint32_t dataLength) = 0;
  virtual ApiRet Close(DeviceHandle handle) = 0;
};

Devices& Devs();
void SetDevices(Devices* replacement);  // null restores the real one

}  // namespace platform

#endif  // QUARIX_PLATFORM_DEVICES_H_
