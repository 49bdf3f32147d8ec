/*
 * Tests the installer header's grammar and its loading from a file. ParseInstallerHeader is
 * checked against a header shaped like the shipped product's, a table of field-count,
 * package-count and length edges, and control characters. ParseHeaderNumber is checked for its
 * decimal reading and saturation. LoadInstallerHeader is checked on in-memory executables, where
 * the marker's presence, the kMaxHeaderBytes read window and the file's end decide the result.
 * Each parse case seeds productName with a sentinel, so a refused header can be shown to store
 * nothing.
 */
#include "core/header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/install_context.h"
#include "core/layout.h"
#include "testing/faulty_files.h"

namespace quarix {
namespace {

// A header shaped like the shipped product's.
const char kShipped[] =
    "Marowin VORN Graphics-3.0-Installing Marowin VORN Graphics-C:\\-Marowin "
    "VORN^Graphics/Pro,,<WP_DESKTOP>,<MAROWIN_DESKTOP>,ICONVIEWPOS=16 44 56 "
    "23;ALWAYSSORT=YES;OPEN=NO;DISABLETOOLBAR=1;-VORN "
    "Options,%USERPATH%\\vxoption.exe,,<MAROWIN_DESKTOP>,<MAROWIN_OPTIONS>,STARTUPDIR=%USERPATH%;,Uninstall,cmd.exe,,<MAROWIN_DESKTOP>,<MAROWIN_UNINSTALL>,-System,<WP_SYSTEM>,<MAROWIN_DESKTOP>,<MAROWIN_SYSTEM>-Marowin "
    "Home,WPUrl,<MAROWIN_DESKTOP>,<MAROWIN_URL1>,URL=http://www.marowin.com;---DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS "
    "/Q-100-275-2-Misc. Files-QEB Main Package~";

// Fields are taken in order 0..13 and then come the names. The folder, program and object lists
// hold commas and semicolons, which do not split fields: only '-' and '~' do.
TEST(ParseInstallerHeader, ShippedHeader) {
  InstallerHeader h;
  ASSERT_EQ(ParseInstallerHeader(kShipped, &h), HeaderResult::kLoaded);
  EXPECT_TRUE(h.loaded);
  EXPECT_EQ(h.productName, "Marowin VORN Graphics");
  EXPECT_EQ(h.version, "3.0");
  EXPECT_EQ(h.caption, "Installing Marowin VORN Graphics");
  EXPECT_EQ(h.installRoot, "C:\\");
  EXPECT_EQ(h.shadowList, "System,<WP_SYSTEM>,<MAROWIN_DESKTOP>,<MAROWIN_SYSTEM>");
  EXPECT_EQ(h.programList.back(), ',');  // trailing empty setup item kept
  // "---" between fields 7 and 10 gives two empty fields.
  EXPECT_EQ(h.setVariableList, "");
  EXPECT_EQ(h.pathAdditionList, "");
  // The config line spans two literals of kShipped, joined at the blank before /Q.
  EXPECT_EQ(h.configLineList, "DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q");
  EXPECT_EQ(h.pictureWidth, 100);
  EXPECT_EQ(h.pictureHeight, 275);
  EXPECT_EQ(h.packageCount, 2);
  EXPECT_EQ(h.packageNames, (std::vector<std::string>{"Misc. Files", "QEB Main Package"}));
}

// Formatting what was parsed must give back the same bytes, including the empty fields and the
// program list's trailing comma.
TEST(ParseInstallerHeader, FormatRoundTrip) {
  InstallerHeader h;
  ASSERT_EQ(ParseInstallerHeader(kShipped, &h), HeaderResult::kLoaded);
  EXPECT_EQ(FormatInstallerHeader(h), kShipped);
}

// 13 fields before the count, as "p-v-c-C:\-f-g-s-o-v-a-l-W-H-".
std::string Fields(const std::string& root = "C:\\") {
  // With the default root this is 28 characters, and its trailing '-' makes the next text field
  // 13, the package count.
  return "p-v-c-" + root + "-f-g-s-o-v-a-l-1-2-";
}

TEST(ParseInstallerHeader, Grammar) {
  using enum HeaderResult;
  struct Case {
    const char* what;
    std::string text;
    HeaderResult result;
    int32_t count;
    std::vector<std::string> names;
  } cases[] = {
      {"no terminator", Fields() + "1-one", kDamaged, 0, {}},
      {"empty text", "", kDamaged, 0, {}},
      {"ends before field 13", "p-v-c-C:\\-f-g-s-o-v-a-l-1-2~", kDamaged, 0, {}},
      {"ends at field 13 with zero packages", Fields() + "0~", kLoaded, 0, {}},
      {"empty count is zero packages", Fields() + "~", kLoaded, 0, {}},
      {"names all packages", Fields() + "2-a-b~", kLoaded, 2, {"a", "b"}},
      {"fewer names than packages", Fields() + "3-a-b~", kDamaged, 0, {}},
      {"extra names are not stored", Fields() + "1-a-b~", kLoaded, 1, {"a"}},
      {"empty names", Fields() + "2--~", kLoaded, 2, {"", ""}},
      {"twenty packages", Fields() + "20" + std::string(20, '-') + "~", kLoaded, 20,
       std::vector<std::string>(20)},
      {"more than twenty packages", Fields() + "21" + std::string(21, '-') + "~", kDamaged, 0, {}},
      {"count with blanks and junk", Fields() + " 1x-a~", kLoaded, 1, {"a"}},
      {"bytes after the terminator are not read",
       Fields() + "1-a~QUARIX-ZIP0-b~",
       kLoaded,
       1,
       {"a"}},
      {"installRoot of 399 characters", Fields(std::string(399, 'r')) + "0~", kLoaded, 0, {}},
      {"installRoot of 400 characters", Fields(std::string(400, 'r')) + "0~", kDamaged, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallerHeader h;
    h.productName = "untouched";
    EXPECT_EQ(ParseInstallerHeader(c.text, &h), c.result);
    if (c.result == HeaderResult::kLoaded) {
      EXPECT_EQ(h.packageCount, c.count);
      EXPECT_EQ(h.packageNames, c.names);
      // Fields() gives every loaded case a width of 1 and a height of 2.
      EXPECT_EQ(h.pictureWidth, 1);
      EXPECT_EQ(h.pictureHeight, 2);
    } else {
      // ParseInstallerHeader fills a local header and moves it out only on kLoaded, so the
      // sentinel survives every refusal.
      EXPECT_EQ(h.productName, "untouched");  // a refused header stores nothing
      EXPECT_FALSE(h.loaded);
    }
  }
}

// Given a control character (below 0x20, or 0x7F) in any field, the header should be refused whole:
// its fields reach the install log and the console as they stand. Code-page characters from 0x80
// up are text.
TEST(ParseInstallerHeader, ControlCharacters) {
  using enum HeaderResult;
  struct Case {
    const char* what;
    // A std::string, so the NUL case keeps its zero byte through the explicit length 31. The
    // code-page case splits its literals so that \xe4 and \xc7 do not swallow the hex-digit
    // letters after them.
    std::string text;
    HeaderResult result;
  } cases[] = {
      {"line break in the product name",
       "Forged]\r\n<FileInst>,C:\\CONFIG.SYS\r\n[x-v-c-C:\\-"
       "f-g-s-o-v-a-l-1-2-0~",
       kDamaged},
      {"tab in the caption", "p-v-c\td-C:\\-f-g-s-o-v-a-l-1-2-0~", kDamaged},
      {"NUL in the version", std::string("p-1\0-c-C:\\-f-g-s-o-v-a-l-1-2-0~", 31), kDamaged},
      {"escape in the install root", "p-v-c-C:\\\x1b-f-g-s-o-v-a-l-1-2-0~", kDamaged},
      {"DEL in a list", "p-v-c-C:\\-f\x7f-g-s-o-v-a-l-1-2-0~", kDamaged},
      {"control character in a number", "p-v-c-C:\\-f-g-s-o-v-a-l-1\x01-2-0~", kDamaged},
      {"unit separator in a package name", "p-v-c-C:\\-f-g-s-o-v-a-l-1-2-1-a\x1f~", kDamaged},
      {"code-page characters",
       "Gr\xe4"
       "fik-v-\xc7"
       "aption-C:\\-f-g-s-o-v-a-l-1-2-1-\xff~",
       kLoaded},
      {"control character after the terminator is not header",
       "p-v-c-C:\\-f-g-s-o-v-a-l-1-2-0~\r\n", kLoaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallerHeader h;
    h.productName = "untouched";
    EXPECT_EQ(ParseInstallerHeader(c.text, &h), c.result);
    if (c.result == HeaderResult::kDamaged) {
      EXPECT_EQ(h.productName, "untouched");
    } else {
      EXPECT_TRUE(h.loaded);
    }
  }
}

TEST(ParseHeaderNumber, DecimalWithBlanksAndSign) {
  // Values beyond 32 bits clamp to the int32 limits instead of wrapping; leading zeros are
  // skipped, and a lone sign gives 0.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"275", 275},
      {" 42x", 42},
      {"\t 7", 7},
      {"-3", -3},
      {"+5", 5},
      {"x5", 0},
      {"+", 0},
      {"0012", 12},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483648},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseHeaderNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

class LoadInstallerHeaderTest : public ::testing::Test {
 protected:
  // Closes the exe file each case opened, so the next test starts without it.
  void TearDown() override { ctx_.state.exeFile.Close(); }
  void UseFile(const std::string& bytes) {
    ctx_.state.exeFile = quarix::testing::MemoryFile(bytes);
  }
  // Default-constructed with no user side and no Env, so messages go to the console and system
  // calls go to platform::Os().
  InstallContext ctx_;
};

TEST_F(LoadInstallerHeaderTest, LoadsTheHeaderAfterTheFirstMarker) {
  // The marker starts 3000 bytes in, and an archive marker follows the '~', outside the parsed
  // fields.
  UseFile(std::string(3000, 'z') + "QUARIX-HEADER" + kShipped + "QUARIX-ZIP0...");
  ASSERT_EQ(LoadInstallerHeader(ctx_), HeaderResult::kLoaded);
  EXPECT_EQ(ctx_.state.header.caption, "Installing Marowin VORN Graphics");
  EXPECT_EQ(ctx_.state.header.packageCount, 2);
}

// Given a header whose "~" is the 32,384th byte after the marker, we should load it; one byte more
// and the "~" lies outside what is read.
TEST_F(LoadInstallerHeaderTest, TerminatorAtTheLimit) {
  std::string base = Fields() + "1-";
  for (size_t length : {kMaxHeaderBytes, kMaxHeaderBytes + 1}) {
    SCOPED_TRACE(length);
    // With a 30-character base, a length of 32,384 gives 32,353 'n's and a '~' as the last byte
    // read. At 32,385 the '~' is the first byte past the read window, so no terminator is seen.
    std::string text = base + std::string(length - base.size() - 1, 'n') + "~";
    ASSERT_EQ(text.size(), length);
    // Each pass replaces the file, so the previous one is closed first; TearDown closes the last.
    ctx_.state.exeFile.Close();
    UseFile("stub" + std::string("QUARIX-HEADER") + text + "QUARIX-ZIP0");
    EXPECT_EQ(LoadInstallerHeader(ctx_),
              length == kMaxHeaderBytes ? HeaderResult::kLoaded : HeaderResult::kDamaged);
  }
}

TEST_F(LoadInstallerHeaderTest, FileEndsBeforeTheTerminator) {
  // The short read keeps what it got, and with no '~' in it the header is damaged rather than
  // missing.
  UseFile("QUARIX-HEADER" + Fields() + "1-name");
  EXPECT_EQ(LoadInstallerHeader(ctx_), HeaderResult::kDamaged);
}

// Without the marker the loader says so and tells the caller to end with exit code 2.
TEST_F(LoadInstallerHeaderTest, MissingMarkerIsReported) {
  // The marker is one letter short, so it is not found even though a well-formed header follows.
  UseFile(std::string(5000, 'q') + "QUARIX-HEADE" + Fields() + "0~");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LoadInstallerHeader(ctx_), HeaderResult::kMissing);
  // The console user side prints the message on standard output, followed by a newline.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Could not find SFX-Installer header in executable.\n");
  // kMissing returns before any parsing, so nothing is stored.
  EXPECT_FALSE(ctx_.state.header.loaded);
}

}  // namespace
}  // namespace quarix
