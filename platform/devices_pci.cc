/*
 * Builds a PciBus, the map of 64-byte configuration headers that OEMHLP$ answers from, either by
 * scanning a sysfs devices folder or by parsing fixture text. LoadPciBus picks the source from the
 * oemhlp value. ParsePciFixture and ReadHostPci both read "BB:DD.F" names through ParseAddress and
 * ParseHex, and call Note for each function they keep to mark the bus present and raise lastBus.
 * The fixture parser fills a local PciBus and assigns it to the caller only at the end, so a
 * failed parse leaves *bus as it was.
 */
#include "platform/devices_pci.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {

// Accepts 1 to 16 hex digits of either case and refuses any other character. The limit is checked
// after each digit, so "1ffffffff" with max 0xFFFFFFFF is refused at its ninth digit, where the
// value reaches 0x1ffffffff.
bool ParseHex(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<uint64_t>(digit);
    if (v > max) return false;
  }
  *value = v;
  return true;
}

// "BB:DD.F" (also with a leading "DDDD:" domain when allowDomain); false when malformed.
bool ParseAddress(const std::string& text, bool allowDomain, uint64_t* domain, uint64_t* bus,
                  uint64_t* device, uint64_t* function) {
  std::string rest = text;
  *domain = 0;
  const size_t firstColon = rest.find(':');
  // A domain is split off only when there are two colons, so "0000:00:02.0" gives domain 0 and
  // leaves "00:02.0". With allowDomain false, such a name fails, because its device part "00:02"
  // holds a colon.
  if (allowDomain && firstColon != std::string::npos &&
      rest.find(':', firstColon + 1) != std::string::npos) {
    if (!ParseHex(rest.substr(0, firstColon), 0xFFFF, domain)) return false;
    rest = rest.substr(firstColon + 1);
  }
  const size_t colon = rest.find(':');
  const size_t dot = rest.find('.');
  // Bus is limited to 0xFF, device to 31 and function to 7, so "00:20.0" (device 0x20) and
  // "00:02.8" are refused.
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return false;
  return ParseHex(rest.substr(0, colon), 0xFF, bus) &&
         ParseHex(rest.substr(colon + 1, dot - colon - 1), 31, device) &&
         ParseHex(rest.substr(dot + 1), 7, function);
}

void Note(PciBus* bus, uint32_t busNumber) {
  bus->present = true;
  if (busNumber > bus->lastBus) bus->lastBus = static_cast<uint8_t>(busNumber);
}

}  // namespace

bool ParsePciFixture(const std::string& text, PciBus* bus, std::string* error) {
  PciBus parsed;
  parsed.present = true;  // a fixture stands for a system with a PCI BIOS, even an empty one
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Everything from "#" on is dropped before the line is split into words, so a comment may
    // follow the sixteen words.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> items;
    for (std::string word; words >> word;) items.push_back(word);
    if (items.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    uint64_t domain, b, d, f;
    if (!ParseAddress(items[0], false, &domain, &b, &d, &f)) {
      *error = where + "'" + items[0] + "' is not a PCI address BB:DD.F";
      return false;
    }
    // The address is checked first, so a bad address is reported even when the word count is also
    // wrong. items holds the address plus the words, hence the size() - 1 in the message.
    if (items.size() != 17) {
      *error = where + "expected 16 configuration words, found " + std::to_string(items.size() - 1);
      return false;
    }
    std::array<uint8_t, 64> config{};
    for (size_t i = 0; i < 16; ++i) {
      uint64_t word;
      if (!ParseHex(items[i + 1], 0xFFFFFFFFu, &word)) {
        *error = where + "'" + items[i + 1] + "' is not a 32-bit hexadecimal word";
        return false;
      }
      // Each word is stored little-endian at offset 4*i: the word 0x02800007 at index 1 gives
      // bytes 07 00 80 02 at offsets 4 to 7.
      for (int byte = 0; byte < 4; ++byte) {
        config[i * 4 + byte] = static_cast<uint8_t>(word >> (8 * byte));
      }
    }
    const uint32_t key =
        PciKey(static_cast<uint32_t>(b), static_cast<uint32_t>(d), static_cast<uint32_t>(f));
    // A second listing of the same function fails and names the line of the repeat.
    if (!parsed.functions.emplace(key, config).second) {
      *error = where + items[0] + " is listed twice";
      return false;
    }
    Note(&parsed, static_cast<uint32_t>(b));
  }
  *bus = std::move(parsed);
  return true;
}

PciBus ReadHostPci(const std::string& sysfsDevices) {
  PciBus bus;
  DIR* dir = opendir(sysfsDevices.c_str());
  // A folder that cannot be opened leaves present false, so the BIOS information request answers
  // "not supported".
  if (dir == nullptr) return bus;
  bus.present = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    uint64_t domain, b, d, f;
    // "." and ".." fail ParseAddress and are skipped with every name outside domain 0.
    if (!ParseAddress(name, true, &domain, &b, &d, &f) || domain != 0) continue;
    std::ifstream config(sysfsDevices + "/" + name + "/config", std::ios::binary);
    std::array<uint8_t, 64> bytes{};
    // Unprivileged readers get the first 64 bytes, which is all that is needed here.
    if (!config.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) continue;
    // Only a read of all 64 bytes reaches here; a shorter config file skips that function whole.
    bus.functions[PciKey(static_cast<uint32_t>(b), static_cast<uint32_t>(d),
                         static_cast<uint32_t>(f))] = bytes;
    Note(&bus, static_cast<uint32_t>(b));
  }
  closedir(dir);
  return bus;
}

bool LoadPciBus(const std::string& oemhlp, const std::string& machineRoot, PciBus* bus,
                std::string* error) {
  if (oemhlp == "host") {
    *bus = ReadHostPci("/sys/bus/pci/devices");
    return true;
  }
  // A value starting with "/" is used as it stands; any other value is joined to the machine root,
  // so "pci.txt" becomes ROOT/pci.txt.
  const std::string path =
      !oemhlp.empty() && oemhlp[0] == '/' ? oemhlp : machineRoot + "/" + oemhlp;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "PCI fixture '" + path + "' cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParsePciFixture(text.str(), bus, error)) {
    *error = "PCI fixture '" + path + "': " + *error;
    return false;
  }
  return true;
}

}  // namespace platform
