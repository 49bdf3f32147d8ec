/*
 * Reads PCI configuration through the OEMHLP$ device's PCI services and picks the display adapter.
 * EnumeratePciDevices asks subfunction 0 for the last bus, reads the first 64 configuration bytes
 * of every answering function with subfunction 3 and copies records into the caller's list;
 * SelectDisplayDevice then scans that list by class code and command register.
 */
#include "hardware/pci_devices.h"

#include <algorithm>
#include <cstring>

#include "platform/env.h"

namespace quarix {

namespace {

constexpr uint32_t kOemhlpCategory = 0x80;
constexpr uint32_t kPciServices = 0x0B;

// Subfunction 0: true when the PCI BIOS answers with return code 0 and a version.
bool QueryPciBios(platform::DeviceHandle device, uint8_t* lastBus) {
  // The reply holds the return code in byte 0, the bytes checked as the version in 2 and 3, and
  // the last bus in byte 4.
  const uint8_t parameters[1] = {0};
  uint8_t data[5] = {};
  if (platform::Os().DevIoCtl(device, kOemhlpCategory, kPciServices, parameters, sizeof parameters,
                              data, sizeof data) != platform::NO_ERROR) {
    return false;
  }
  if (data[0] != 0 || (data[2] == 0 && data[3] == 0)) return false;
  *lastBus = data[4];
  return true;
}

// Subfunction 3: a 32-bit read. The value counts when the request itself succeeds (its return code
// byte is not looked at); a failed request reads 0.
uint32_t ReadConfig(platform::DeviceHandle device, uint32_t bus, uint32_t deviceNumber,
                    uint32_t function, uint32_t offset) {
  // Subfunction, bus, device * 8 + function, offset and size 4; device 5 function 1 gives 41.
  const uint8_t parameters[5] = {3, static_cast<uint8_t>(bus),
                                 static_cast<uint8_t>(deviceNumber * 8 + function),
                                 static_cast<uint8_t>(offset), 4};
  uint8_t data[5] = {};
  if (platform::Os().DevIoCtl(device, kOemhlpCategory, kPciServices, parameters, sizeof parameters,
                              data, sizeof data) != platform::NO_ERROR) {
    return 0;
  }
  // Reply bytes 1 to 4 form the value, least significant first.
  return static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
         static_cast<uint32_t>(data[3]) << 16 | static_cast<uint32_t>(data[4]) << 24;
}

}  // namespace

uint32_t EnumeratePciDevices(PciDeviceRecord* list, uint32_t capacity) {
  platform::DeviceHandle device = 0;
  if (platform::Os().OpenDevice("OEMHLP$", &device) != platform::NO_ERROR) return 0;
  uint8_t lastBus = 0;
  if (!QueryPciBios(device, &lastBus)) {
    platform::Os().CloseDevice(device);
    return 0;
  }
  uint32_t count = 0;
  // Starts zeroed, so the first function is compared with bus 0, device 0, device ID 0.
  PciDeviceRecord previous;
  for (uint32_t bus = 0; bus <= lastBus; ++bus) {
    for (uint32_t number = 0; number < 32; ++number) {
      for (uint32_t function = 0; function < 8; ++function) {
        // All ones at offset 0 means no function answers there; a failed request reads 0 and is
        // dropped by the vendor ID test below.
        if (ReadConfig(device, bus, number, function, 0) == 0xFFFFFFFFu) continue;
        PciDeviceRecord current;
        current.size = kPciRecordSize;
        current.configAddress = 0x80000000u | bus << 16 | number << 11 | function << 8;
        current.kind = 2;
        for (uint32_t offset = 0; offset < 64; offset += 4) {
          const uint32_t value = ReadConfig(device, bus, number, function, offset);
          std::memcpy(current.header + offset, &value,
                      4);  // little-endian, as the bus
        }
        // A function that repeats the device before it (a single-function device that answers on
        // every function number) is counted once.
        const bool skip = current.VendorId() == 0 || (previous.Bus() == current.Bus() &&
                                                      previous.Device() == current.Device() &&
                                                      previous.DeviceId() == current.DeviceId());
        if (!skip) {
          if (list != nullptr) {
            // The list is full: the count stored so far is returned, with the device closed.
            if (count >= capacity) {
              platform::Os().CloseDevice(device);
              return count;
            }
            PciDeviceRecord& slot = list[count];
            // A slot declaring fewer than 104 bytes receives only its start.
            const size_t bytes = std::min<size_t>(slot.size, kPciRecordSize);
            std::memcpy(&slot, &current, bytes);
          }
          ++count;
        }
        // Updated for skipped functions too, so each function is compared with the one scanned
        // just before it.
        previous = current;
      }
    }
  }
  platform::Os().CloseDevice(device);
  return count;
}

const PciDeviceRecord* SelectDisplayDevice(const PciDeviceRecord* list, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const PciDeviceRecord& r = list[i];
    const uint8_t base = r.BaseClass(), sub = r.SubClass();
    const bool display = (base == 0x03 && (sub == 0x00 || sub == 0x01 || sub == 0x80)) ||
                         (base == 0x00 && sub == 0x01);
    if (!display) continue;
    if (base == 0x03 && sub == 0x80 && r.Function() != 0 && r.VendorId() != 0x3D3D &&
        r.VendorId() != 0x104C) {
      continue;
    }
    // Both command bits 0 and 1 must be set: 3 passes, 1 or 2 does not.
    if ((r.Command() & 0x3) != 0x3) continue;
    return &r;
  }
  return nullptr;
}

}  // namespace quarix
