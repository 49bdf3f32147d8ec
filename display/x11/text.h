// Text handling of the x11 display that needs no X server: mnemonics, word wrapping, and the
// conversion between the layer's single-byte code page and the UTF-8 that FLTK draws.
#ifndef QUARIX_DISPLAY_X11_TEXT_H_
#define QUARIX_DISPLAY_X11_TEXT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix_display::x11 {

// A label's mnemonic: the character after the first "~", lower case; 0 when the label has none
// ("~~" is a literal tilde, not a mnemonic).
char MnemonicOf(std::string_view label);

// The label as drawn: without the mnemonic marker. *underline (when given) gets the byte offset of
// the mnemonic character in the result, or -1.
std::string StripMnemonic(std::string_view label, int* underline = nullptr);

// Splits text into the lines drawn in `width` pixels: at "\n", and, when wrap is set, between words
// so that no line is wider than width (a word wider than a line stands alone and is broken between
// characters). measure gives the pixel width of a piece of text.
std::vector<std::string> LayoutLines(const std::string& text, int width, bool wrap,
                                     const std::function<int(std::string_view)>& measure);

// The text as a multi-line edit control shows it: CR LF, and a CR alone, end a line as LF does
// (imported files keep their CR LF line ends), so that no CR is drawn as a glyph.
std::string MleText(std::string_view text);

// A font name of the layer ("9.WarpSans", "9.WarpSans Bold"): its size in points and whether it is
// bold. Every face maps to the display's one sans-serif face; a name without a size gives 9 points.
struct FontSpec {
  int points = 9;
  bool bold = false;
  bool operator==(const FontSpec&) const = default;
};
FontSpec ParseFontName(std::string_view name);

// The layer's texts are in code page 850. A text that is valid UTF-8 already passes unchanged
// (hosts feed the layer UTF-8 file names too); otherwise bytes from 0x80 up become their code page
// 850 characters.
std::string ToUtf8(std::string_view text);
// UTF-8 typed by the user, back to code page 850; characters it lacks become "?".
std::string FromUtf8(std::string_view text);

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_TEXT_H_
