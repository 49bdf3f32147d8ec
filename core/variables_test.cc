/*
 * Tests the %NAME% expansion against InstallState values. A table checks each variable's value,
 * the order of the passes, case, unknown names and overlaps. Other tests check that values are
 * read from the state at each call, and that results stop at 4,095 characters, with
 * ExpandVariablesWhole reporting any cut. The fixture's state_ is shared by the tests after the
 * table; the table builds its own state for each case.
 */
#include "core/variables.h"

#include <gtest/gtest.h>

#include <string>

#include "core/install_state.h"

namespace quarix {
namespace {

class ExpandVariablesTest : public ::testing::Test {
 protected:
  InstallState state_;
};

// Two traced cases. In "%BOOT%ANYSTRING%DRIVE%", the fourth pass (%ANYSTRING%) removes its name
// and leaves %BOOTDRIVE%, but the %BOOTDRIVE% pass (third) has already run, so that text stays. A
// userPath of "D:\%PRI%" is put in by the ninth pass, then replaced by the seventeenth.
TEST_F(ExpandVariablesTest, Table) {
  struct Case {
    const char* what;
    std::string userPath;  // empty keeps the default
    std::string text;
    std::string expected;
  } cases[] = {
      {"boot drive", "", "%BOOTDRIVE%:\\OS2\\QEBHELP.SYS", "C:\\OS2\\QEBHELP.SYS"},
      {"user path", "", "%USERPATH%\\disk", "C:\\VORN\\disk"},
      {"web version empty before the check", "", "Welcome to %PRODUCT% %WEB_VER%",
       "Welcome to Marowin VORN Graphics "},
      {"fixed version, not the header's", "", "%PRODUCT% %VERSION% is the current version.",
       "Marowin VORN Graphics 7.1.0 is the current version."},
      {"no variables", "", "plain text 100% sure", "plain text 100% sure"},
      {"empty", "", "", ""},
      {"unknown name and lower case stay", "", "%NOSUCHNAME% %userpath% %% %",
       "%NOSUCHNAME% %userpath% %% %"},
      {"any string is removed", "", "a%ANYSTRING%b%ANYSTRING%", "ab"},
      {"overlap resolved from the left", "", "%%USERPATH%", "%C:\\VORN"},
      {"every occurrence", "", "%PRI%,%PRI%%PRI%", "SVGA,SVGASVGA"},
      {"win paths always name C:", "", "%WINPATH%;%WINJPATH%;%WINTPATH%;%WINHPATH%",
       "C:\\OS2\\MDOS\\WINOS2;C:\\OS2\\MDOS\\WINJOS2;C:\\OS2\\MDOS\\WINTOS2;C:\\OS2\\MDOS\\WINHOS2"},
      {"install path", "", "%INSTALLPATH%x", "C:\\x"},
      {"later variable inside a value is expanded", "D:\\%PRI%", "%USERPATH%", "D:\\SVGA"},
      {"earlier variable inside a value stays", "D:\\%PRODUCT%", "%USERPATH%", "D:\\%PRODUCT%"},
      {"own name inside a value does not loop", "D:\\%USERPATH%", "%USERPATH%", "D:\\%USERPATH%"},
      {"name split by a value is not joined", "", "%BOOT%ANYSTRING%DRIVE%", "%BOOTDRIVE%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallState state;
    // Each case starts from a default state, so a userPath set by one case never reaches the next.
    if (!c.userPath.empty()) state.userPath = c.userPath;
    EXPECT_EQ(ExpandVariables(state, c.text), c.expected);
  }
}

TEST_F(ExpandVariablesTest, ValuesAreReadAtTheCall) {
  state_.bootDrive = "D";
  state_.installPath = "D:\\";
  state_.webVersion = "7.2.0";
  state_.webDate = "2026-12-01";
  state_.webLocation1 = "ftp://a";
  state_.webLocation4 = "ftp://d";
  // webLocation2 keeps its default and expands to nothing, which gives the empty field between two
  // bars.
  EXPECT_EQ(
      ExpandVariables(
          state_,
          "%BOOTDRIVE%|%INSTALLPATH%|%WEB_VER%|%WEB_DATE%|%WEB_LOCATION1%|%WEB_LOCATION2%|%WEB_LOCATION4%"),
      "D|D:\\|7.2.0|2026-12-01|ftp://a||ftp://d");
  // A change to the state after one call shows in the next call's result; no earlier value is
  // kept.
  state_.userPath = "E:\\NEW";
  EXPECT_EQ(ExpandVariables(state_, "%USERPATH%"), "E:\\NEW");
}

// Given texts whose expansion would pass 4,095 characters, we should get exactly the first 4,095
// characters and never more.
TEST_F(ExpandVariablesTest, ResultIsCutAt4095Characters) {
  // Each "%USERPATH%;" expands to 399 + 1 = 400 characters. Ten occurrences give 4,000, so the
  // eleventh is cut after 95 of its characters and the rest is dropped.
  std::string longPath(399, 'p');
  state_.userPath = longPath;
  std::string text;
  for (int i = 0; i < 20; ++i) text += "%USERPATH%;";  // 20 x 400 characters expanded
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += longPath + ";";
  EXPECT_EQ(ExpandVariables(state_, text), expected.substr(0, 4095));

  // The input itself is cut to 4,095 before any pass; an input of exactly 4,095 characters is kept
  // whole.
  EXPECT_EQ(ExpandVariables(state_, std::string(5000, 'a')), std::string(4095, 'a'));
  EXPECT_EQ(ExpandVariables(state_, std::string(4095, 'a')), std::string(4095, 'a'));
}

// Given texts at and past the 4,095-character buffer, the whole expansion should say whether it
// fit, so a cut value is never used as if whole.
TEST_F(ExpandVariablesTest, WholeExpansionSaysWhenItWasCut) {
  // 3,696 + 399 = 4,095 fits exactly, and 3,697 + 399 is one over. In the 4,085 case the input
  // (4,085 + a 10-character name) fits, but the expanded value does not.
  state_.userPath = std::string(399, 'p');
  const struct {
    std::string text;
    bool whole;
  } cases[] = {
      {std::string(4095, 'a'), true},
      {std::string(4096, 'a'), false},
      {std::string(3696, 'a') + "%USERPATH%", true},  // exactly 4,095 after expansion
      {std::string(3697, 'a') + "%USERPATH%", false},
      {std::string(4085, 'a') + "%USERPATH%", false},  // the name fits, its value does not
      {"%PRODUCT% %VERSION%", true},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ExpandVariablesWhole(state_, c.text, &out), c.whole) << c.text.size();
    // Cut or not, both functions give the same text, and it never passes 4,095 characters.
    EXPECT_EQ(out, ExpandVariables(state_, c.text));
    EXPECT_LE(out.size(), 4095u);
  }
}

}  // namespace
}  // namespace quarix
