/*
 * Converts text between the layer's single-byte code page 850 and UTF-8, reads and removes "~"
 * mnemonic markers from labels, and splits text into drawn lines. DecodeUtf8 validates one
 * character at a time; IsUtf8 uses it to let ToUtf8 pass valid UTF-8 through unchanged, and
 * FromUtf8 uses it to map each character back through kCp850. AppendUtf8 does the encoding for
 * ToUtf8. LayoutLines steps through words with CharLength, so a word broken across lines is never
 * cut inside a multi-byte character. None of the functions keep state between calls.
 */
#include "display/x11/text.h"

#include <cctype>
#include <cstdint>

namespace quarix_display::x11 {
namespace {

// Unicode of the code page 850 characters 0x80 to 0xFF.
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one to three bytes; its only caller passes bytes below 0x80 or kCp850 entries, all below
// 0x10000.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at text[*i]; false (and *i unchanged) when the bytes there are no
// well-formed character.
bool DecodeUtf8(std::string_view text, size_t* i, char32_t* c) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b = byte(*i);
  // The lead byte gives the length, e.g. 0xC3 >> 5 == 6 gives 2; continuation bytes (10xxxxxx) and
  // 0xF8 to 0xFF give 0 and fail.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  // Checked before any continuation byte is read, so a character cut off at the end fails instead
  // of reading past text.
  if (n == 0 || *i + n > text.size()) return false;
  // Keeps the payload bits of the lead byte: for n == 2 the mask is 0x1F, so C3 A9 becomes (0x03
  // << 6) | 0x29 = 0xE9.
  char32_t v = n == 1 ? b : b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) return false;
    v = (v << 6) | (byte(*i + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below kMin[2]), surrogates and values past
  // Unicode's range.
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *i += n;
  *c = v;
  return true;
}

bool IsUtf8(std::string_view text) {
  char32_t c;
  for (size_t i = 0; i < text.size();) {
    if (!DecodeUtf8(text, &i, &c)) return false;
  }
  return true;
}

// Length of the UTF-8 character that starts at text[i] (1 for a stray byte).
size_t CharLength(std::string_view text, size_t i) {
  size_t n = 1;
  while (i + n < text.size() && (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

char MnemonicOf(std::string_view label) {
  // Stops one byte short, so a "~" at the very end is no mnemonic.
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '~') continue;
    if (label[i + 1] == '~') {
      ++i;
      continue;
    }
    // Lowers a single byte: for a character of several bytes the result is its first byte.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(label[i + 1])));
  }
  return 0;
}

std::string StripMnemonic(std::string_view label, int* underline) {
  std::string out;
  int at = -1;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '~' && i + 1 < label.size()) {
      if (label[i + 1] == '~') {
        out += '~';
        ++i;
        continue;
      }
      // Only the first lone "~" is a marker; a later one falls through and is kept as text.
      if (at < 0) {
        // The offset is in bytes of out: "a~~b ~Go" has out == "a~b " here, so at == 4.
        at = static_cast<int>(out.size());
        continue;
      }
    }
    out += label[i];
  }
  if (underline != nullptr) *underline = at;
  return out;
}

std::vector<std::string> LayoutLines(const std::string& text, int width, bool wrap,
                                     const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t newline = text.find('\n', start);
    std::string para =
        text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    // A CR before the LF of a CR LF line end is dropped.
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (!wrap) {
      lines.push_back(para);
    } else {
      std::string line;
      bool lineStarted = false;
      // A word wider than the whole width is broken between characters.
      auto breakWord = [&](std::string word) {
        // Cuts off the longest prefix that fits, and at least one character since fit > 0 is
        // needed before breaking; "abcdefghij" in 4 pushes "abcd" and "efgh" and returns "ij" to
        // start the next line.
        while (measure(word) > width && word.size() > 1) {
          size_t fit = 0;
          for (size_t i = 0; i < word.size();) {
            size_t n = CharLength(word, i);
            if (fit > 0 && measure(std::string_view(word).substr(0, i + n)) > width) break;
            fit = i + n;
            i += n;
          }
          // The whole word fits, as when measure is not monotonic; stops instead of looping.
          if (fit >= word.size()) break;
          lines.push_back(word.substr(0, fit));
          word.erase(0, fit);
        }
        return word;
      };
      size_t pos = 0;
      while (pos < para.size()) {
        size_t wordStart = para.find_first_not_of(' ', pos);
        if (wordStart == std::string::npos) break;  // trailing blanks are not drawn
        size_t wordEnd = para.find(' ', wordStart);
        if (wordEnd == std::string::npos) wordEnd = para.size();
        std::string word = para.substr(wordStart, wordEnd - wordStart);
        if (!lineStarted) {
          // Blanks that open a paragraph are kept; a wrapped line starts at its word.
          line = breakWord(pos == 0 ? para.substr(0, wordEnd) : word);
          lineStarted = true;
        } else {
          // Takes the blanks before the word from para, so runs of blanks inside a line are kept.
          std::string candidate = line + para.substr(pos, wordEnd - pos);
          if (measure(candidate) <= width) {
            line = std::move(candidate);
          } else {
            lines.push_back(line);
            line = breakWord(word);
          }
        }
        pos = wordEnd;
      }
      // Always pushes, so an empty or all-blank paragraph still gives one empty line.
      lines.push_back(line);
    }
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  return lines;
}

FontSpec ParseFontName(std::string_view name) {
  FontSpec spec;
  size_t dot = name.find('.');
  if (dot != std::string_view::npos && dot > 0) {
    int points = 0;
    bool digits = true;
    // Every byte before the dot must be a digit and the value 1 to 99, else the default of 9
    // points stays.
    for (char c : name.substr(0, dot)) {
      digits = digits && std::isdigit(static_cast<unsigned char>(c));
      points = points * 10 + (c - '0');
    }
    if (digits && points > 0 && points < 100) spec.points = points;
  }
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "bold" anywhere in the name, in any case, sets bold.
  spec.bold = lower.find("bold") != std::string::npos;
  return spec;
}

std::string MleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

std::string ToUtf8(std::string_view text) {
  // One invalid sequence anywhere makes every byte from 0x80 up convert as code page 850,
  // including bytes of parts that were valid UTF-8.
  if (IsUtf8(text)) return std::string(text);
  std::string out;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    // Byte 0x82 indexes kCp850[2] and comes out as two UTF-8 bytes.
    AppendUtf8(b < 0x80 ? b : kCp850[b - 0x80], &out);
  }
  return out;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    if (!DecodeUtf8(text, &i, &c)) {
      out += '?';
      // Skips one byte of the bad sequence and decodes again from the next.
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char found = '?';
    // Scans all 128 entries for c; "?" stays when none matches.
    for (int k = 0; k < 128; ++k) {
      if (kCp850[k] == c) found = static_cast<char>(0x80 + k);
    }
    out += found;
  }
  return out;
}

}  // namespace quarix_display::x11
