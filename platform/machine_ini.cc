// machine.ini: "key = value" lines, comments with "#" or ";", every key optional.
#include <cctype>
#include <string>

#include "platform/machine.h"
#include "platform/text.h"

namespace platform {
namespace {

// ParseMachineIni splits lines on '\n' only, so this trim, which drops every std::isspace
// character, is also what removes the '\r' of a CRLF file: " boot = C\r" becomes "boot = C".
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// ASCII letters of either case; callers upper-case the letter before storing it.
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Any byte below 0x20 and DEL count, including tab, so a value with a tab inside it is refused.
// Bytes from 0x80 up pass.
bool HasControl(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// Decimal digits only, at most `max`.
bool ParseNumber(const std::string& s, uint64_t max, uint64_t* out) {
  // Twenty digits is the most a uint64_t can hold, so a longer string is refused before the loop.
  // Leading zeros are accepted within that length.
  if (s.empty() || s.size() > 20) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Overflow check without overflowing: v * 10 + d fits under max exactly when v <= (max - d) /
    // 10. With max 3600, v = 360 and d = 0 give 3600/10 = 360 and pass; d = 1 gives 3599/10 = 359
    // and fails. Every max passed is at least 9, so max - d cannot wrap.
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  *out = v;
  return true;
}

// Case-insensitive "yes" or "no" only. *out is left untouched when neither matches.
bool ParseYesNo(const std::string& s, bool* out) {
  std::string l = LowerAscii(s);
  if (l == "yes") {
    *out = true;
    return true;
  }
  if (l == "no") {
    *out = false;
    return true;
  }
  return false;
}

bool ValidHostPort(const std::string& s) {
  // Only the last colon splits off a port, so "a:b:21" leaves the host "a:b", which fails the
  // character check; IPv6 literals are refused for the same reason.
  size_t colon = s.rfind(':');
  std::string host = colon == std::string::npos ? s : s.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
      return false;
    }
  }
  if (colon != std::string::npos) {
    uint64_t port = 0;
    // An empty port ("host:") fails ParseNumber. Leading zeros are allowed, so "host:021" is port
    // 21.
    if (!ParseNumber(s.substr(colon + 1), 65535, &port) || port == 0) return false;
  }
  return true;
}

// Applies one key; false with a message naming the key or the value.
bool ApplyKey(const std::string& rawKey, const std::string& value, MachineSettings* settings,
              std::string* error) {
  // Matching uses the lower-cased key, while messages quote rawKey as written.
  const std::string key = LowerAscii(rawKey);
  auto bad = [&](const char* expected) {
    *error = "machine.ini: bad value '" + value + "' for key '" + rawKey + "' (expected " +
             expected + ")";
    return false;
  };
  // This check runs before any key is matched, so it holds for every key, including oemhlp paths.
  if (HasControl(value)) return bad("a single line of text");
  if (key == "boot") {
    if (value.size() != 1 || !IsDriveLetter(value[0])) return bad("a drive letter A-Z");
    settings->boot = ToUpperAscii(value[0]);
    return true;
  }
  // free.X for any letter in either case, stored under the upper-case letter. A later free.x line
  // for the same drive replaces the earlier value.
  if (key.size() == 6 && key.compare(0, 5, "free.") == 0 && IsDriveLetter(key[5])) {
    uint64_t mib = 0;
    if (!ParseNumber(value, 0xFFFFFFFFu, &mib)) return bad("whole MiB, 0 to 4294967295");
    settings->freeMegabytes[ToUpperAscii(key[5])] = mib;
    return true;
  }
  if (key == "modules.loaded") {
    std::vector<std::string> names;
    size_t start = 0;
    // The loop runs while start <= size so that the text after the last comma is read. Empty
    // pieces are skipped: "a, ,b," gives A and B, and an empty value gives an empty list. The list
    // replaces any earlier one and is not merged with it.
    while (start <= value.size()) {
      size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      std::string name = Trim(value.substr(start, comma - start));
      if (!name.empty()) {
        for (char c : name) {
          if (std::isspace(static_cast<unsigned char>(c))) return bad("a comma list of names");
        }
        names.push_back(UpperAscii(name));
      }
      start = comma + 1;
    }
    settings->modulesLoaded = names;
    return true;
  }
  if (key == "ftpapi") {
    if (!ParseYesNo(value, &settings->ftpapi)) return bad("yes or no");
    return true;
  }
  if (key == "ftpapi.timeout") {
    uint64_t seconds = 0;
    // ParseNumber accepts 0, so zero is refused separately.
    if (!ParseNumber(value, 3600, &seconds) || seconds == 0) return bad("seconds, 1 to 3600");
    settings->ftpTimeoutSeconds = static_cast<int>(seconds);
    return true;
  }
  if (key == "update.server") {
    if (!ValidHostPort(value)) return bad("host[:port]");
    settings->updateServer = value;
    return true;
  }
  if (key == "oemhlp") {
    if (value.empty()) return bad("host, none or a PCI fixture file");
    std::string l = LowerAscii(value);
    // "host" and "none" are stored in lower case whatever case they were written in; any other
    // value is kept verbatim as a file path.
    settings->oemhlp = (l == "host" || l == "none") ? l : value;
    return true;
  }
  if (key == "dos") {
    if (!ParseYesNo(value, &settings->dos)) return bad("yes or no");
    return true;
  }
  if (key == "screen") {
    // The 'x' is searched for in a lower-cased copy, so "1024X768" works. The first 'x' splits the
    // value, so "1024x768x2" fails on the height part.
    size_t x = LowerAscii(value).find('x');
    uint64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(value.substr(0, x), 16384, &w) ||
        !ParseNumber(value.substr(x + 1), 16384, &h) || w == 0 || h == 0) {
      return bad("WIDTHxHEIGHT");
    }
    settings->screenWidth = static_cast<int>(w);
    settings->screenHeight = static_cast<int>(h);
    return true;
  }
  *error = "machine.ini: unknown key '" + rawKey + "'";
  return false;
}

}  // namespace

bool ParseMachineIni(const std::string& text, MachineSettings* settings, std::string* error) {
  // Parsing fills a fresh default MachineSettings and copies it out only at the end. On failure
  // *settings is untouched, and keys absent from the text take their defaults, not earlier values
  // of *settings.
  MachineSettings parsed;
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    // The count includes blank and comment lines, so messages give the line number as the file
    // shows it.
    ++lineNumber;
    // A comment must start its line; "boot = C # x" passes the value "C # x", which is then
    // refused.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Only the first '=' splits, so a value may itself contain '='.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = "machine.ini: line " + std::to_string(lineNumber) + " is not 'key = value': '" +
               line + "'";
      return false;
    }
    std::string key = Trim(line.substr(0, eq));
    if (key.empty()) {
      *error = "machine.ini: line " + std::to_string(lineNumber) + " has no key";
      return false;
    }
    // Keys are applied in file order, so a later duplicate line wins.
    if (!ApplyKey(key, Trim(line.substr(eq + 1)), &parsed, error)) return false;
  }
  *settings = parsed;
  return true;
}

bool ValidateMachineKey(const std::string& key, const std::string& value, std::string* error) {
  // Validation uses default settings, so its result does not depend on what any machine.ini
  // already holds.
  MachineSettings scratch;
  // A key containing '=' or a control character such as a newline could not be read back as the
  // same key once written into a line, so it is refused here as unknown.
  if (key.empty() || key.find('=') != std::string::npos || HasControl(key)) {
    *error = "machine.ini: unknown key '" + key + "'";
    return false;
  }
  return ApplyKey(key, value, &scratch, error);
}

}  // namespace platform
