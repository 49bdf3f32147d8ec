#include "hardware/driver_table.h"

#include <cstdlib>
#include <string>

namespace quarix {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// White space inside a line; line ends are not white space here, so a driver identifier that runs
// to the end of its line breaks the form.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A field converted as a 16-bit hexadecimal number with scanf's "%hx" conventions (leading white
// space, optional sign and 0x, digits up to the first non-digit; the value truncated to 16 bits).
// False when the field holds no digits.
bool ParseHex16(std::string_view field, uint16_t* value) {
  const std::string text(field);
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (end == text.c_str()) return false;
  *value = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

int FindInDriverTable(std::string_view text, uint16_t vendorId, uint16_t deviceId,
                      bool* supported) {
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    if (IsLineEnd(text[p])) {
      ++p;
      continue;
    }
    size_t end = p;
    while (end < n && !IsLineEnd(text[end])) ++end;
    const std::string_view line = text.substr(p, end - p);
    p = end;
    if (line[0] == ';') continue;

    const bool status = line[0] == '0';
    // Status, one separator, then the vendor field up to ":".
    if (line.size() < 2) return 0;
    const size_t colon = line.find(':', 2);
    if (colon == std::string_view::npos) return 0;
    const std::string_view vendor = line.substr(2, colon - 2);
    size_t q = colon + 1;
    while (q < line.size() && !IsBlank(line[q])) ++q;
    const std::string_view device = line.substr(colon + 1, q - colon - 1);
    if (q == line.size()) return 0;  // nothing after the device field
    while (q < line.size() && IsBlank(line[q])) ++q;
    while (q < line.size() && !IsBlank(line[q])) ++q;  // the driver identifier
    if (q == line.size()) return 0;                    // no blank after the driver identifier

    uint16_t v = 0, d = 0;
    if (ParseHex16(vendor, &v) && ParseHex16(device, &d) && v == vendorId && d == deviceId) {
      *supported = status;
      return 1;
    }
  }
  return 0;
}

int LookUpDriverTable(const PciDeviceRecord& record, platform::File& file, bool* supported) {
  uint64_t length = 0;
  if (file.Size(&length) != platform::NO_ERROR || length > kMaxDriverTableBytes ||
      file.Seek(0) != platform::NO_ERROR) {
    return -1;
  }
  std::string text(static_cast<size_t>(length), '\0');
  size_t got = 0;
  if (file.Read(text.data(), text.size(), &got) != platform::NO_ERROR || got != text.size()) {
    return -1;
  }
  return FindInDriverTable(text, record.VendorId(), record.DeviceId(), supported);
}

}  // namespace quarix
