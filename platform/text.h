// Text helpers of the single-byte code page shared by every layer: case folding of the letters A-Z
// and a-z only (no other character is folded, whatever the host's locale), and the decimal numbers
// of the installer's texts.
#ifndef QUARIX_PLATFORM_TEXT_H_
#define QUARIX_PLATFORM_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char ToUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with a-z turned into A-Z, or A-Z into a-z.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// a and b are equal when A-Z and a-z are compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Position of the first occurrence of needle in haystack at or after `from`, letters compared
// without regard to case; std::string_view::npos when there is none. An empty needle is found at
// `from`.
size_t FindIgnoringCase(std::string_view haystack, std::string_view needle, size_t from = 0);

// A decimal number as the installer's texts write it: leading white space, an optional "+" or "-",
// then digits up to the first non-digit; no digits give 0. Values beyond 64 bits saturate.
int64_t ParseDecimal(std::string_view text);

// Bytes as lower-case hexadecimal text, two digits a byte.
std::string HexText(const void* data, size_t size);
// Reads exactly 2 * size hexadecimal digits (either case) into size bytes; false (and *out
// unchanged in part or whole) when text has another length or a character that is no digit.
bool ParseHex(std::string_view text, void* out, size_t size);

}  // namespace platform

#endif  // QUARIX_PLATFORM_TEXT_H_
