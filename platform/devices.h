// Devices of the emulated machine, reached through Env::OpenDevice and Env::DevIoCtl:
//
// - OEMHLP$ (absent with oemhlp = none): PCI configuration space, from the host's sysfs or a
//   fixture file. Category 0x80 function 0x0B, subfunction 0 (PCI BIOS information; data:
//   return code, mechanism, major, minor, last bus) and 3 (32-bit configuration read;
//   parameters: 3, bus, device*8+function, offset, size 4; data: return code, value; a
//   function that is not there reads 0xFFFFFFFF).
// - \DEV\DOS$ (absent with dos = no): category 0xD5 function 0xAB appends a line to
//   MACHINE/reboot.log and ends the process through EndProcess(0) (platform/process.h); it
//   does not return.
#ifndef QUARIX_PLATFORM_DEVICES_H_
#define QUARIX_PLATFORM_DEVICES_H_

#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace platform {

using DeviceHandle = uint32_t;

}  // namespace platform

#endif  // QUARIX_PLATFORM_DEVICES_H_
