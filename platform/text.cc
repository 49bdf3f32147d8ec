/*
 * Implements ASCII-only case folding, case-insensitive comparison and search, a saturating decimal
 * reader, and hexadecimal conversion. FindIgnoringCase compares window by window through
 * EqualsIgnoringCase, and both fold case with the inline helpers from text.h.
 */
#include "platform/text.h"

#include <limits>

namespace platform {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpperAscii(c);
  return upper;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLowerAscii(c);
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

size_t FindIgnoringCase(std::string_view haystack, std::string_view needle, size_t from) {
  // Both guards come before the loop, and the subtraction runs only once from <= size is known, so
  // it cannot wrap; an empty needle then matches at from itself.
  if (from > haystack.size() || needle.size() > haystack.size() - from) {
    return std::string_view::npos;
  }
  for (size_t at = from; at + needle.size() <= haystack.size(); ++at) {
    if (EqualsIgnoringCase(haystack.substr(at, needle.size()), needle)) return at;
  }
  return std::string_view::npos;
}

int64_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // kLimit is 2^63, one past the int64_t maximum, so "-9223372036854775808" can be represented
  // exactly before negation.
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Once value * 10 + digit would pass kLimit the value is clamped to kLimit and stays there for
    // the remaining digits, so "99999999999999999999" yields kLimit.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  if (negative)
    return value == kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
  // The clamped kLimit becomes INT64_MAX here and INT64_MIN above; a sign with no digits gives 0.
  return value >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(value);
}

std::string HexText(const void* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string text(2 * size, '0');
  for (size_t i = 0; i < size; ++i) {
    // The high nibble comes first, e.g. 0xA7 gives "a7"; a size of 0 gives "".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

bool ParseHex(std::string_view text, void* out, size_t size) {
  // The length is checked before anything is written, but a bad digit later on leaves the bytes
  // before it already written.
  if (text.size() != 2 * size) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = ToLowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  auto* bytes = static_cast<unsigned char*>(out);
  for (size_t i = 0; i < size; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

}  // namespace platform
