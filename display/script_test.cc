// Script parsing and transcript lines.
#include "display/script.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/transcript.h"
#include "gtest/gtest.h"
#include "testing/host_files.h"
#include "testing/temp_dir.h"

namespace quarix_display {
namespace {

// Each case parses one line alone and checks all three fields. Verbs without a window id leave the
// id at 0, and "answer" folds its button to lower case ("Yes" becomes "yes"). "close" keeps its
// title as written. An argument keeps its inner spaces ("My Dir", "Program Files"), and "type 367
// " yields an empty text. Leading blanks and a trailing carriage return are dropped, so a line
// from a file with CRLF endings still parses as "click 258".
TEST(ParseScriptTest, AcceptsEveryCommand) {
  struct Case {
    std::string line;
    std::string verb;
    unsigned long id;
    std::string argument;
  } cases[] = {
      {"expect 330", "expect", 330, ""},
      {"click 371", "click", 371, ""},
      {"check 361 1", "check", 361, "1"},
      {"type 367 D:\\APPS\\My Dir", "type", 367, "D:\\APPS\\My Dir"},
      {"type 367 ", "type", 367, ""},
      {"select 368 2", "select", 368, "2"},
      {"open 366 Program Files", "open", 366, "Program Files"},
      {"answer Yes", "answer", 0, "yes"},
      {"answer all", "answer", 0, "all"},
      {"key esc", "key", 0, "esc"},
      {"close", "close", 0, ""},
      {"close readme.txt", "close", 0, "readme.txt"},
      {"  click 258\r", "click", 258, ""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseScript(c.line, &lines, &error)) << c.line << ": " << error;
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].verb, c.verb) << c.line;
    EXPECT_EQ(lines[0].id, c.id) << c.line;
    EXPECT_EQ(lines[0].argument, c.argument) << c.line;
  }
}

// Blank lines and lines whose first non-blank is '#' produce no ScriptLine but still count toward
// numbering. So "expect 330" on the third physical line gets number 3, and "click 371" on the
// fifth gets 5, as failure messages quote them.
TEST(ParseScriptTest, SkipsCommentsAndCountsLines) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseScript("# start\n\nexpect 330\n  # note\nclick 371\n", &lines, &error));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[1].number, 5);
}

// The parse must fail with a message that begins with "line N:" and the given text. rfind(message,
// 0) == 0 is a starts-with test, so further detail after the prefix is allowed. A non-numeric id
// ("click abc") is reported the same way as an absent one.
TEST(ParseScriptTest, RefusesBadLinesNamingThem) {
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"press 371", "line 1: unknown command 'press'"},
      {"expect 330\nclick", "line 2: a window id is missing"},
      {"click abc", "line 1: a window id is missing"},
      {"check 361 2", "line 1: expected 0 or 1"},
      {"select 368 x", "line 1: expected an item number"},
      {"open 366", "line 1: a record name is missing"},
      {"answer", "line 1: a button is missing"},
      {"key space", "line 1: expected enter or esc"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &lines, &error)) << c.script;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << " gave " << error;
  }
}

// A kEnabled event with value 0 gives "disable" and any other value gives "enable". The
// kInvalidated case expects an empty string, which marks an event the transcript does not record.
TEST(TranscriptTest, OneLinePerEvent) {
  using pm::EventKind;
  struct Case {
    pm::Event event;
    std::string line;
  } cases[] = {
      {{EventKind::kDialogShown, 5, 269, "Vorn Setup", "", 0}, "dialog 269 [Vorn Setup]"},
      {{EventKind::kDialogDismissed, 5, 269, "", "", 3}, "dismiss 269 3"},
      {{EventKind::kMessageBox, 5, 0, "FixPak 32 or later for OS/2 Warp is required!", "Error", 0},
       "msgbox [Error] FixPak 32 or later for OS/2 Warp is required!"},
      {{EventKind::kMessageBoxEnded, 5, 0, "", "", 1}, "msgbox-result 1"},
      {{EventKind::kTextSet, 5, 270, "File \"C:\\X\"", "", 0}, "text 270 File \"C:\\X\""},
      {{EventKind::kEnabled, 5, 258, "", "", 0}, "disable 258"},
      {{EventKind::kEnabled, 5, 258, "", "", 1}, "enable 258"},
      {{EventKind::kSliderArm, 5, 369, "", "", -1}, "arm 369 -1"},
      {{EventKind::kFocusChanged, 5, 371, "", "", 0}, "focus 371"},
      {{EventKind::kInvalidated, 5, 369, "", "", 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranscriptLine(c.event), c.line);
}

// The inner block ends the Transcript's life so its file is closed before being read back.
// Embedded \n and \r appear as backslash sequences, and each logged line ends with a real newline.
TEST(TranscriptTest, WritesLinesWithEscapedBreaks) {
  quarix::testing::TempDir dir;
  const std::string path = dir.path + "/transcript";
  {
    Transcript t;
    std::string error;
    ASSERT_TRUE(t.Open(path, &error)) << error;
    t.Log("msgbox [x] two\nlines\r");
    t.Log("script close");
  }
  EXPECT_EQ(quarix::testing::ReadHostFile(path), "msgbox [x] two\\nlines\\r\nscript close\n");
  // Opening inside a directory that does not exist must fail, and the error must contain the path.
  Transcript bad;
  std::string error;
  EXPECT_FALSE(bad.Open("/nonexistent-dir/t.txt", &error));
  EXPECT_NE(error.find("/nonexistent-dir/t.txt"), std::string::npos);
}

}  // namespace
}  // namespace quarix_display
