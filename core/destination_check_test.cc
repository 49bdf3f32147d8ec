#include "core/destination_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testing/machine.h"

namespace quarix {
namespace {

using quarix::testing::ScopedMachine;

// Drives C: and D: with room, E: absent, F: one MiB short of the minimum, G: exactly at it; a file
// on C: and one in a folder.
class DestinationCheckTest : public ::testing::Test {
 protected:
  DestinationCheckTest()
      : machine_(
            {.drives = "CDFG", .ini = "free.C = 100\nfree.D = 100\nfree.F = 14\nfree.G = 15\n"}) {
    machine_.Write("C/readme.txt", "a file");
    machine_.Write("C/APPS/notes.txt", "a file in a folder");
  }
  ScopedMachine machine_;
};

// Given each kind of text, the check should accept full paths on an offered drive (whether or not
// the directory exists yet) with one trailing backslash dropped and the drive letter in upper case,
// and refuse everything else with the reason, and what the message names.
TEST_F(DestinationCheckTest, AcceptsOnlyFullPathsOnOfferedDrives) {
  const std::string name396(396, 'n');
  struct Case {
    std::string text;
    DestinationProblem problem;
    std::string result;  // the directory when accepted, else the detail
  } cases[] = {
      {"C:\\VORN", DestinationProblem::kAccepted, "C:\\VORN"},
      {"c:\\vorn\\", DestinationProblem::kAccepted, "C:\\vorn"},
      {"C:\\OS2", DestinationProblem::kAccepted, "C:\\OS2"},  // an existing directory
      {"D:\\NEW\\DEEP\\DIR", DestinationProblem::kAccepted, "D:\\NEW\\DEEP\\DIR"},
      {"D:\\", DestinationProblem::kAccepted, "D:"},  // the drive's root
      {"C:\\Program Files\\V.1", DestinationProblem::kAccepted, "C:\\Program Files\\V.1"},
      {"G:\\VORN", DestinationProblem::kAccepted, "G:\\VORN"},  // exactly 15 MiB free
      // 399 characters, with and without the trailing backslash that is dropped.
      {"C:\\" + name396, DestinationProblem::kAccepted, "C:\\" + name396},
      {"C:\\" + name396 + "\\", DestinationProblem::kAccepted, "C:\\" + name396},

      {"", DestinationProblem::kEmpty, ""},
      {"VORN", DestinationProblem::kNotFullPath, "VORN"},
      {"VORN\\SUB", DestinationProblem::kNotFullPath, "VORN\\SUB"},
      {"C:VORN", DestinationProblem::kNotFullPath, "C:VORN"},
      {"C:", DestinationProblem::kNotFullPath, "C:"},
      {"\\VORN", DestinationProblem::kNotFullPath, "\\VORN"},
      {"C:/VORN", DestinationProblem::kNotFullPath, "C:/VORN"},
      {"1:\\VORN", DestinationProblem::kNotFullPath, "1:\\VORN"},
      {" C:\\VORN", DestinationProblem::kNotFullPath, " C:\\VORN"},

      {"C:\\" + name396 + "n", DestinationProblem::kTooLong, ""},
      {"C:\\" + name396 + "n\\", DestinationProblem::kTooLong, ""},

      {"C:\\A<B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A>B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A|B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A\"B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A*", DestinationProblem::kBadCharacter, ""},
      {"C:\\A?", DestinationProblem::kBadCharacter, ""},
      {"C:\\A:B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A/B", DestinationProblem::kBadCharacter, ""},
      {"C:\\A\tB", DestinationProblem::kBadCharacter, ""},
      {"C:\\A\x01", DestinationProblem::kBadCharacter, ""},

      {"C:\\A\\\\B", DestinationProblem::kBadName, ""},
      {"C:\\\\", DestinationProblem::kBadName, ""},
      {"C:\\A\\.\\B", DestinationProblem::kBadName, ""},
      {"C:\\A\\..", DestinationProblem::kBadName, ""},
      {"C:\\..\\VORN", DestinationProblem::kBadName, ""},

      {"A:\\VORN", DestinationProblem::kUnknownDrive, "A:"},
      {"b:\\VORN", DestinationProblem::kUnknownDrive, "B:"},
      {"E:\\VORN", DestinationProblem::kUnknownDrive, "E:"},  // no such drive
      {"F:\\VORN", DestinationProblem::kUnknownDrive, "F:"},  // 14 MiB free

      {"C:\\readme.txt", DestinationProblem::kNameIsFile, "C:\\readme.txt"},
      {"C:\\README.TXT\\VORN", DestinationProblem::kNameIsFile, "C:\\README.TXT"},
      {"C:\\APPS\\notes.txt\\VORN\\", DestinationProblem::kNameIsFile, "C:\\APPS\\notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DestinationCheck check = CheckDestination(c.text);
    EXPECT_EQ(check.problem, c.problem);
    if (c.problem == DestinationProblem::kAccepted) {
      EXPECT_EQ(check.directory, c.result);
      EXPECT_EQ(check.detail, "");
    } else {
      EXPECT_EQ(check.directory, "");
      EXPECT_EQ(check.detail, c.result);
    }
  }
}

// Given a check that found nothing wrong, no file on the path was created or changed by it.
TEST_F(DestinationCheckTest, LeavesTheMachineAsItWas) {
  ASSERT_EQ(CheckDestination("C:\\NEW\\VORN").problem, DestinationProblem::kAccepted);
  EXPECT_FALSE(machine_.Exists("C/NEW"));
}

// Given each reason, the message should be one of its own that names what the check found; an
// accepted directory has none.
TEST(DestinationMessageTest, EveryReasonHasItsOwnMessage) {
  struct Case {
    DestinationProblem problem;
    std::string detail;
  } cases[] = {
      {DestinationProblem::kEmpty, ""},
      {DestinationProblem::kNotFullPath, "VORN"},
      {DestinationProblem::kTooLong, ""},
      {DestinationProblem::kBadCharacter, ""},
      {DestinationProblem::kBadName, ""},
      {DestinationProblem::kUnknownDrive, "Q:"},
      {DestinationProblem::kNameIsFile, "C:\\readme.txt"},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.problem));
    DestinationCheck check;
    check.problem = c.problem;
    check.detail = c.detail;
    const std::string message = DestinationMessage(check);
    EXPECT_FALSE(message.empty());
    EXPECT_NE(message.find(c.detail), std::string::npos) << message;
    EXPECT_TRUE(seen.insert(message).second) << message;
  }
  EXPECT_EQ(DestinationMessage(DestinationCheck{}), "");
}

}  // namespace
}  // namespace quarix
