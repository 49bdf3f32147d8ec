// Mnemonics, word wrapping, font names and the code page of the display's texts.
#include "display/x11/text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quarix_display::x11 {
namespace {

TEST(TextTest, Mnemonics) {
  struct Case {
    std::string label;
    char mnemonic;
    std::string shown;
    int underline;
  } cases[] = {
      {"~Yes", 'y', "Yes", 0},           {"C~ancel", 'a', "Cancel", 1},
      {"Next >>", 0, "Next >>", -1},     {"a~~b ~Go", 'g', "a~b Go", 4},
      {"trailing~", 0, "trailing~", -1}, {"~Ä", '\xC3', "Ä", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MnemonicOf(c.label), c.mnemonic) << c.label;
    int underline = -2;
    EXPECT_EQ(StripMnemonic(c.label, &underline), c.shown) << c.label;
    EXPECT_EQ(underline, c.underline) << c.label;
  }
}

// One pixel a byte: widths are lengths.
int Length(std::string_view s) { return static_cast<int>(s.size()); }

TEST(TextTest, LayoutLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    int width;
    bool wrap;
    Lines lines;
  } cases[] = {
      {"one two three", 100, true, {"one two three"}},
      {"one two three", 7, true, {"one two", "three"}},
      {"one two three", 6, true, {"one", "two", "three"}},
      {"a\nb\r\n\nc", 10, true, {"a", "b", "", "c"}},
      {"  indented text", 11, true, {"  indented", "text"}},  // the paragraph's blanks stay
      {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}},        // a word too long is broken
      {"word  ", 4, true, {"word"}},
      {"one two three", 6, false, {"one two three"}},  // no wrap: one line, clipped
      {"", 5, true, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutLines(c.text, c.width, c.wrap, Length), c.lines)
        << "\"" << c.text << "\" in " << c.width;
  }
  // A character of several bytes is never split.
  EXPECT_EQ(LayoutLines("\xC3\xA9\xC3\xA9\xC3\xA9", 3, true, Length),
            (Lines{"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}));
}

// Given texts with CR LF, CR and LF line ends, the control should show each as one line break.
TEST(TextTest, MleLineEnds) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"AGREEMENT\r\n\r\nThis package\r\n", "AGREEMENT\n\nThis package\n"},
      {"a\rb\nc", "a\nb\nc"},
      {"a\r\r\nb", "a\n\nb"},
      {"end\r", "end\n"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(MleText(c.text), c.shown) << c.text;
}

TEST(TextTest, FontNames) {
  struct Case {
    std::string name;
    FontSpec spec;
  } cases[] = {
      {"9.WarpSans", {9, false}}, {"9.WarpSans Bold", {9, true}},
      {"10.Helv", {10, false}},   {"9.Warpsans", {9, false}},
      {"", {9, false}},           {"WarpSans Bold", {9, true}},
      {"x.WarpSans", {9, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFontName(c.name), c.spec) << c.name;
}

TEST(TextTest, CodePage850AndUtf8) {
  struct Case {
    std::string layer;
    std::string utf8;
  } cases[] = {
      {"plain", "plain"},
      {"\x82t\x82", "\xC3\xA9t\xC3\xA9"},      // é in code page 850
      {"(c) \xB8 1998", "(c) \xC2\xA9 1998"},  // ©
      {"\xC3\xA9", "\xC3\xA9"},                // already UTF-8: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.layer), c.utf8) << c.layer;
  EXPECT_EQ(FromUtf8("D:\\Caf\xC3\xA9"), "D:\\Caf\x82");
  EXPECT_EQ(FromUtf8("\xE2\x82\xAC"), "?");  // the euro sign is not in code page 850
  EXPECT_EQ(FromUtf8("a\xFF"), "a?");
}

}  // namespace
}  // namespace quarix_display::x11
