// The PCI functions of the machine as the display check sees them: one record per function, read
// through the OEMHLP$ PCI services, and the choice of the display adapter among them.
#ifndef QUARIX_HARDWARE_PCI_DEVICES_H_
#define QUARIX_HARDWARE_PCI_DEVICES_H_

#include <cstdint>

namespace quarix {

// One PCI function, 104 bytes, laid out as the PCI services deliver it.
struct PciDeviceRecord {
  uint32_t size = 0;           // set by the list's owner; bounds the copy into the record
  uint32_t configAddress = 0;  // bit 31 | bus << 16 | device << 11 | function << 8
  uint32_t kind = 0;           // always 2
  uint8_t header[64] = {};     // configuration space 0x00..0x3F
  uint8_t rest[28] = {};

  uint16_t VendorId() const { return static_cast<uint16_t>(header[0] | header[1] << 8); }
  uint16_t DeviceId() const { return static_cast<uint16_t>(header[2] | header[3] << 8); }
  uint16_t Command() const { return static_cast<uint16_t>(header[4] | header[5] << 8); }
  uint8_t SubClass() const { return header[0x0A]; }
  uint8_t BaseClass() const { return header[0x0B]; }
  uint32_t Bus() const { return configAddress >> 16 & 0xFF; }
  uint32_t Device() const { return configAddress >> 11 & 0x1F; }
  uint32_t Function() const { return configAddress >> 8 & 0x07; }
};
static_assert(sizeof(PciDeviceRecord) == 104);

inline constexpr uint32_t kPciRecordSize = 104;

// Scans every bus up to the PCI BIOS's last bus, device 0..31, function 0..7. Without a list (null)
// returns how many functions it would store; with one stores at most capacity records (each copy
// bounded by the slot's size field) and returns the number stored. A function is skipped when its
// vendor ID is 0 or when it repeats the device ID of the function before it on the same bus and
// device. 0 when OEMHLP$ cannot be opened or its PCI services fail. Opens and closes OEMHLP$ within
// the call; main thread.
uint32_t EnumeratePciDevices(PciDeviceRecord* list, uint32_t capacity);

// The first record, in list order, that is a display controller (VGA, XGA, pre-class-code VGA, or
// "other display" whose second and later functions count only for vendors 0x3D3D and 0x104C) with
// I/O and memory decoding both enabled; null when none is.
const PciDeviceRecord* SelectDisplayDevice(const PciDeviceRecord* list, uint32_t count);

}  // namespace quarix

#endif  // QUARIX_HARDWARE_PCI_DEVICES_H_
