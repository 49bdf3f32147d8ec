// Fuzz target: the driver table.
//
// Input: the vendor ID and the device ID to look up (two bytes each, low byte first), then the
// bytes of driver.tab.
//
// Each input is looked up in the text (FindInDriverTable) and through an open file
// (LookUpDriverTable). Beyond the sanitizers, the target aborts when a result is outside 0 and 1 or
// when the two lookups disagree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/sandbox.h"
#include "hardware/driver_table.h"
#include "testing/faulty_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quarix::fuzz::Fatal;
  if (size < 4) return 0;
  const uint16_t vendor = static_cast<uint16_t>(data[0] | data[1] << 8);
  const uint16_t device = static_cast<uint16_t>(data[2] | data[3] << 8);
  std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  bool supported = false;
  const int found = quarix::FindInDriverTable(text, vendor, device, &supported);
  if (found != 0 && found != 1) Fatal("FindInDriverTable gave " + std::to_string(found));

  quarix::PciDeviceRecord record;
  record.header[0] = data[0];
  record.header[1] = data[1];
  record.header[2] = data[2];
  record.header[3] = data[3];
  platform::File file = quarix::testing::MemoryFile(text);
  bool supportedFromFile = false;
  const int fromFile = quarix::LookUpDriverTable(record, file, &supportedFromFile);
  if (fromFile != found || (found == 1 && supportedFromFile != supported)) {
    Fatal("LookUpDriverTable and FindInDriverTable disagree");
  }
  return 0;
}
