#include "update/info_line.h"

#include <cstring>

namespace quarix {

namespace {

// Copies the text from..to (not terminated) into a 256-byte text, cut at 255 characters.
void CopyPart(const char* from, std::size_t length, InfoText& to) {
  if (length > kInfoTextSize - 1) length = kInfoTextSize - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

void SplitInfoLine(const char* line, char comment, char separator, char quote, InfoText& key,
                   InfoText& value, InfoText& rest) {
  key[0] = value[0] = rest[0] = '\0';
  InfoText buffer;
  std::size_t length = line != nullptr ? strnlen(line, kInfoTextSize - 1) : 0;
  CopyPart(line, length, buffer);
  if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
  if (buffer[0] == comment) return;

  bool inQuotes = false;
  bool separatorFound = false;
  std::size_t valueStart = 0;
  std::size_t i = 0;
  while (i < length) {
    const char c = buffer[i];
    if (!inQuotes && c == separator) {
      std::size_t next = i + 1;
      while (next < length && buffer[next] == separator) ++next;
      if (!separatorFound) {
        CopyPart(buffer, i, key);
        valueStart = next;
        separatorFound = true;
        i = next;
        continue;
      }
      CopyPart(buffer + valueStart, i - valueStart, value);
      CopyPart(buffer + next, length - next, rest);
      return;
    }
    if (c == quote) {
      // The following text moves up one place, terminator included; the character that takes the
      // quote's place is examined next.
      std::memmove(buffer + i, buffer + i + 1, length - i);
      --length;
      inQuotes = !inQuotes;
      continue;
    }
    ++i;
  }
  if (separatorFound) {
    CopyPart(buffer + valueStart, length - valueStart, value);
  } else {
    CopyPart(buffer, length, key);
  }
}

int ReadInfoLine(platform::LineReader& stream, char comment, char separator, char quote,
                 InfoText& line, InfoText& key, InfoText& value, InfoText& rest) {
  std::memset(line, 0, kInfoTextSize);
  // 255 bytes: at most 254 characters and the terminator.
  const bool read = stream.ReadLine(line, kInfoTextSize - 1);
  if (!read) line[0] = '\0';
  line[std::strcspn(line, "\r\n")] = '\0';
  SplitInfoLine(line, comment, separator, quote, key, value, rest);
  return read ? 0 : 1;
}

}  // namespace quarix
