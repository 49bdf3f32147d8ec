// The driver table "driver.tab": which display adapters the product drives, by PCI vendor and
// device ID.
//
// Lines end with CR, LF or any run of them. A line starting with ";" is a comment. A data line is:
// a status character ("0" = driven with acceleration, anything else = listed but not supported),
// one separator character, the vendor ID in hexadecimal, ":", the device ID in hexadecimal, blanks,
// a driver identifier, at least one blank, and free text.
#ifndef QUARIX_HARDWARE_DRIVER_TABLE_H_
#define QUARIX_HARDWARE_DRIVER_TABLE_H_

#include <cstdint>
#include <string_view>

#include "hardware/pci_devices.h"
#include "platform/file.h"

namespace quarix {

// A table larger than this is not read (the lookup reports it as unreadable).
inline constexpr long kMaxDriverTableBytes = 16 * 1024 * 1024;

// Looks the IDs up in table text. 1 when a data line matches (the first one decides; *supported
// says whether its status is "0"), 0 when none does. A data line that breaks the form ends the
// search: 0, also when a later line would match.
int FindInDriverTable(std::string_view text, uint16_t vendorId, uint16_t deviceId, bool* supported);

// Reads the whole open table and looks the record's IDs up: 1 match, 0 no match, -1 when the table
// cannot be read into memory (read error, or larger than kMaxDriverTableBytes).
int LookUpDriverTable(const PciDeviceRecord& record, platform::File& file, bool* supported);

}  // namespace quarix

#endif  // QUARIX_HARDWARE_DRIVER_TABLE_H_
