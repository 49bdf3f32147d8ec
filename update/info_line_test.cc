// The lines of the update information file: how one line splits into key, value and rest, and how
// a stream is cut into lines, for ordinary lines, quotes, separator runs, comments and input that
// does not fit the 256-byte texts.
#include "update/info_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/faulty_files.h"

namespace quarix {
namespace {

struct Split {
  std::string key, value, rest;
  bool operator==(const Split&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Split& s) {
  return out << "key '" << s.key << "' value '" << s.value << "' rest '" << s.rest << "'";
}

// Sentinel bytes around each output text: a write past its 256 bytes changes them.
struct GuardedText {
  char before[16];
  InfoText text;
  char after[16];
};

Split SplitWithGuards(const char* line) {
  GuardedText key, value, rest;
  for (GuardedText* g : {&key, &value, &rest}) {
    std::memset(g, 0x5a, sizeof *g);
  }
  SplitInfoLine(line, '#', '=', '"', key.text, value.text, rest.text);
  for (GuardedText* g : {&key, &value, &rest}) {
    for (char c : g->before) EXPECT_EQ(c, 0x5a) << "written before a text, line " << line;
    for (char c : g->after) EXPECT_EQ(c, 0x5a) << "written past a text, line " << line;
    EXPECT_NE(std::memchr(g->text, '\0', kInfoTextSize), nullptr) << "no terminator";
  }
  return {key.text, value.text, rest.text};
}

TEST(SplitInfoLineTest, LinesAndTheirParts) {
  const std::string longName(300, 'k');
  const std::string longValue(300, 'v');
  struct Case {
    std::string line;
    Split expected;
  } cases[] = {
      {"version=7.2.0", {"version", "7.2.0", ""}},
      {"version=7.2.0\n", {"version", "7.2.0", ""}},
      // Only a line feed at the very end is cut here; ReadInfoLine cuts carriage returns.
      {"version=7.2.0\r", {"version", "7.2.0\r", ""}},
      {"VERSION=7.2", {"VERSION", "7.2", ""}},
      {"# version=9", {"", "", ""}},
      {"#", {"", "", ""}},
      {"a#b=c", {"a#b", "c", ""}},
      // Nothing is trimmed.
      {" version=9", {" version", "9", ""}},
      {"version = 7.2.0", {"version ", " 7.2.0", ""}},
      // A run of separators counts as one, before the value and before the rest.
      {"version==7.2", {"version", "7.2", ""}},
      {"version=7.2=x", {"version", "7.2", "x"}},
      {"version=7.2===x=y", {"version", "7.2", "x=y"}},
      {"k==", {"k", "", ""}},
      {"===", {"", "", ""}},
      {"=7.2", {"", "7.2", ""}},
      // Without a separator the whole line is the key.
      {"version", {"version", "", ""}},
      {"", {"", "", ""}},
      // Quotes protect separators and disappear; the rest is not walked, so its quotes stay.
      {"key=\"a=b\"c", {"key", "a=bc", ""}},
      {"\"a=b\"=c", {"a=b", "c", ""}},
      {"k=\"open=to the end", {"k", "open=to the end", ""}},
      {"k=a\"\"b", {"k", "ab", ""}},
      {"\"\"", {"", "", ""}},
      {"\"ver\"sion", {"version", "", ""}},
      {"k=v=\"r=s\"", {"k", "v", "\"r=s\""}},
      {"k=\"\"=v", {"k", "", "v"}},
      // Texts longer than the 256-byte buffer are cut at 255 characters.
      {longName, {std::string(255, 'k'), "", ""}},
      {"k=" + longValue, {"k", std::string(253, 'v'), ""}},
      {longName + "=" + longValue, {std::string(255, 'k'), "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitWithGuards(c.line.c_str()), c.expected) << "line '" << c.line << "'";
  }
}

// Given another comment, separator and quote character, the split should follow them.
TEST(SplitInfoLineTest, OtherCharacters) {
  InfoText key, value, rest;
  SplitInfoLine("name:'a:b':c", ';', ':', '\'', key, value, rest);
  EXPECT_EQ(Split({key, value, rest}), Split({"name", "a:b", "c"}));
  SplitInfoLine(";name:x", ';', ':', '\'', key, value, rest);
  EXPECT_EQ(Split({key, value, rest}), Split({"", "", ""}));
}

struct Read {
  std::string line;
  Split split;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  return out << "line '" << r.line << "' " << r.split;
}

// Reads every line of `content` as the update check does: until ReadInfoLine says the stream has
// nothing more. At most 100 lines, so a reader that never ends fails instead of hanging.
std::vector<Read> ReadAll(const std::string& content, int* endResult) {
  platform::File file = quarix::testing::MemoryFile(content);
  platform::LineReader stream(file);
  std::vector<Read> lines;
  InfoText line, key, value, rest;
  for (int i = 0; i < 100; ++i) {
    const int result = ReadInfoLine(stream, '#', '=', '"', line, key, value, rest);
    if (result != 0) {
      *endResult = result;
      // At the end every text is empty.
      EXPECT_EQ(Read({line, {key, value, rest}}), Read({"", {"", "", ""}}));
      break;
    }
    lines.push_back({line, {key, value, rest}});
  }
  return lines;
}

TEST(ReadInfoLineTest, StreamsAndTheirLines) {
  const std::string a254(254, 'a');
  struct Case {
    const char* name;
    std::string content;
    std::vector<Read> lines;
  } cases[] = {
      {"lines with CR LF and LF",
       "version=7.2.0\r\ndate=2026-03-01\nlocation1=ftp://a\r\n",
       {{"version=7.2.0", {"version", "7.2.0", ""}},
        {"date=2026-03-01", {"date", "2026-03-01", ""}},
        {"location1=ftp://a", {"location1", "ftp://a", ""}}}},
      {"no line feed at the end", "version=7.2.0", {{"version=7.2.0", {"version", "7.2.0", ""}}}},
      {"an empty file", "", {}},
      {"empty lines", "\n\r\n", {{"", {"", "", ""}}, {"", {"", "", ""}}}},
      {"a comment",
       "# version=9\nversion=1\n",
       {{"# version=9", {"", "", ""}}, {"version=1", {"version", "1", ""}}}},
      // A carriage return ends the line's text: what follows it up to the line feed is dropped.
      {"a lone CR inside a line", "a=b\rc=d\n", {{"a=b", {"a", "b", ""}}}},
      // At most 254 characters a line: a longer one continues as the next line.
      {"a line of 254 characters", a254 + "\n", {{a254, {a254, "", ""}}, {"", {"", "", ""}}}},
      {"a line of 300 characters",
       "k=" + std::string(298, 'v') + "\n",
       {{"k=" + std::string(252, 'v'), {"k", std::string(252, 'v'), ""}},
        {std::string(46, 'v'), {std::string(46, 'v'), "", ""}}}},
      {"a long line without line feed",
       std::string(600, 'x'),
       {{std::string(254, 'x'), {std::string(254, 'x'), "", ""}},
        {std::string(254, 'x'), {std::string(254, 'x'), "", ""}},
        {std::string(92, 'x'), {std::string(92, 'x'), "", ""}}}},
      // A zero byte ends the line's text; the line itself still ends at its line feed.
      {"a zero byte",
       std::string("a=b\0c=d\nx=y\n", 12),
       {{"a=b", {"a", "b", ""}}, {"x=y", {"x", "y", ""}}}},
      {"binary bytes",
       std::string("\x01\x02=\xff\xfe\n\x7f", 7),
       {{"\x01\x02=\xff\xfe", {"\x01\x02", "\xff\xfe", ""}}, {"\x7f", {"\x7f", "", ""}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int end = -1;
    EXPECT_EQ(ReadAll(c.content, &end), c.lines);
    EXPECT_EQ(end, 1);
  }
}

// Given a file that cannot be read, ReadInfoLine should report the end at once rather than an
// endless run of empty lines.
TEST(ReadInfoLineTest, UnreadableStreamEnds) {
  platform::File file = quarix::testing::WithFaults(quarix::testing::MemoryFile("KEY=value\n"),
                                                    {.readFailFrom = 0, .readFailTo = 1 << 20});
  platform::LineReader stream(file);
  InfoText line, key, value, rest;
  std::strcpy(line, "old");
  EXPECT_EQ(ReadInfoLine(stream, '#', '=', '"', line, key, value, rest), 1);
  EXPECT_STREQ(line, "");
  EXPECT_STREQ(key, "");
}

}  // namespace
}  // namespace quarix
