// The lines of the update information file: "key=value" pairs, comments, and quotes that protect
// separators. Both operations work on fixed 256-byte texts (255 characters and the terminator) and
// never write past them, whatever the input holds.
#ifndef QUARIX_UPDATE_INFO_LINE_H_
#define QUARIX_UPDATE_INFO_LINE_H_

#include <cstddef>

#include "platform/file.h"

namespace quarix {

inline constexpr std::size_t kInfoTextSize = 256;
using InfoText = char[kInfoTextSize];

// Splits one line into key, value and rest, each set to empty first:
// - the line's first 255 characters are copied into a working buffer, and a line feed that ends
//   them is cut;
// - a line that begins with `comment` gives three empty texts;
// - outside quotes, the first `separator` ends the key and the second ends the value, after which
//   the rest follows; a run of separators counts as one;
// - every `quote` is removed and turns the in-quotes state over, so quoted separators stay in the
//   text;
// - a line with one separator has a value up to its end and an empty rest; a line without any has
//   the whole line (quotes removed) as key and an empty value.
// Nothing is trimmed. `line` is a zero-terminated text.
void SplitInfoLine(const char* line, char comment, char separator, char quote, InfoText& key,
                   InfoText& value, InfoText& rest);

// Clears `line`, reads the next line of `stream` into it (at most 254 characters, up to and
// including a line feed: a longer line continues as the next one), cuts it at its first CR or LF
// and splits it with SplitInfoLine. A zero byte inside a line ends the line's text there. Returns 0
// when a line was read; 1 when the stream had nothing more (its end, or a read error), with all
// four texts empty. The stream is read as it is; the caller opens and closes it.
int ReadInfoLine(platform::LineReader& stream, char comment, char separator, char quote,
                 InfoText& line, InfoText& key, InfoText& value, InfoText& rest);

}  // namespace quarix

#endif  // QUARIX_UPDATE_INFO_LINE_H_
