// Where the OEMHLP$ stand-in takes the PCI bus from: the host's sysfs
// (/sys/bus/pci/devices/*/config) or a fixture file named by machine.ini's
// `oemhlp`.
//
// Fixture format: one line per PCI function, "BB:DD.F" (hexadecimal bus, device, function) and then
// 16 hexadecimal 32-bit words, the configuration space 0x00 to 0x3C; "#" starts a comment; blank
// lines are allowed.
#ifndef QUARIX_PLATFORM_DEVICES_PCI_H_
#define QUARIX_PLATFORM_DEVICES_PCI_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace platform {

// The PCI bus as OEMHLP$ reports it.
struct PciBus {
  bool present = false;  // a PCI BIOS answers (false: no PCI at all on this system)
  uint8_t lastBus = 0;   // highest bus number seen
  // Configuration bytes 0x00..0x3F of each function, keyed by bus << 8 | device << 3 | function.
  std::map<uint32_t, std::array<uint8_t, 64>> functions;
};

inline uint32_t PciKey(uint32_t bus, uint32_t device, uint32_t function) {
  return bus << 8 | device << 3 | function;
}

// Parses fixture text. False with a message naming the line on a malformed line (bad address,
// device above 31 or function above 7, not 16 words, a word that is not hexadecimal or does not fit
// 32 bits, the same function twice).
bool ParsePciFixture(const std::string& text, PciBus* bus, std::string* error);

// Reads the host's sysfs below sysfsDevices (normally "/sys/bus/pci/devices"). A missing folder
// means no PCI bus (present false); folders of PCI domains other than 0 and unreadable config files
// are passed over.
PciBus ReadHostPci(const std::string& sysfsDevices);

// The bus of machine.ini's `oemhlp` value ("host" or a fixture path, relative paths to the machine
// folder). False with a message when the fixture cannot be read or parsed.
bool LoadPciBus(const std::string& oemhlp, const std::string& machineRoot, PciBus* bus,
                std::string* error);

}  // namespace platform

#endif  // QUARIX_PLATFORM_DEVICES_PCI_H_
