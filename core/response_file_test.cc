#include "core/response_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/env.h"
#include "testing/machine.h"

namespace quarix {
namespace {

using quarix::testing::ScopedMachine;

std::string Show(const Responses& r) {
  auto yesNo = [](const std::optional<bool>& v) { return v ? (*v ? "Yes" : "No") : "-"; };
  return "Target=" + (r.target ? "\"" + *r.target + "\"@" + std::to_string(r.targetLine) : "-") +
         " ActivateDriver=" + yesNo(r.activateDriver) + " Reboot=" + yesNo(r.reboot);
}

// Given the text of a response file, the parse should give these answers, or refuse the file with
// a sentence that names the file, the line and the key.
TEST(ResponseFileTest, ParseTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string answers;  // Show() of the responses, when accepted
    std::string error;
  } cases[] = {
      {"empty", "", "Target=- ActivateDriver=- Reboot=-", ""},
      {"every key", "Target = D:\\APPS\\VORN\nActivateDriver = No\nReboot = Yes\n",
       "Target=\"D:\\APPS\\VORN\"@1 ActivateDriver=No Reboot=Yes", ""},
      {"keys and values in any case, blanks anywhere around, CR LF",
       "  target=D:\\My Apps\\VORN  \r\n\tACTIVATEDRIVER\t=\tyes\r\nreBoot=NO\r\n",
       "Target=\"D:\\My Apps\\VORN\"@1 ActivateDriver=Yes Reboot=No", ""},
      {"comments, blank lines, no final line end, a Ctrl-Z at the end",
       "; fleet answers\r\n\r\n   ; indented comment\r\n   \r\nReboot = Yes\x1a",
       "Target=- ActivateDriver=- Reboot=Yes", ""},
      {"an empty target is kept for the destination check", "Target =\n",
       "Target=\"\"@1 ActivateDriver=- Reboot=-", ""},
      {"a value holding \"=\" keeps it", "; x\nTarget = C:\\A=B\n",
       "Target=\"C:\\A=B\"@2 ActivateDriver=- Reboot=-", ""},
      {"unknown key", "Reboot = No\nTarget = C:\\VORN\nTagret = D:\\VORN\n", "",
       "Response file C:\\A.RSP, line 3: unknown key \"Tagret\" (the keys are Target, "
       "ActivateDriver and Reboot)."},
      {"bad value", "ActivateDriver = maybe\n", "",
       "Response file C:\\A.RSP, line 1: the value of ActivateDriver must be Yes or No, not "
       "\"maybe\"."},
      {"empty Yes/No value", "\n\nReboot =\n", "",
       "Response file C:\\A.RSP, line 3: the value of Reboot must be Yes or No, not \"\"."},
      {"repeated key, in another case", "Reboot = Yes\n; again\nREBOOT = Yes\n", "",
       "Response file C:\\A.RSP, line 3: the key Reboot is given again (first on line 1)."},
      {"repeated target", "Target = C:\\A\nTarget = C:\\A\n", "",
       "Response file C:\\A.RSP, line 2: the key Target is given again (first on line 1)."},
      {"no equals sign", "Reboot Yes\n", "",
       "Response file C:\\A.RSP, line 1: \"Reboot Yes\" is not a line of the form key = value."},
      {"no key", "= Yes\n", "",
       "Response file C:\\A.RSP, line 1: \"= Yes\" is not a line of the form key = value."},
      {"a control character is shown, not passed on", "Re\x07oot = Yes\n", "",
       "Response file C:\\A.RSP, line 1: unknown key \"Re?oot\" (the keys are Target, "
       "ActivateDriver and Reboot)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResponseParse parse = ParseResponses(c.text, "C:\\A.RSP");
    EXPECT_EQ(parse.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(Show(parse.responses), c.answers);
    }
  }
}

// Given every combination the wizard can record, the written text should parse back to the same
// answers, behind its comment lines.
TEST(ResponseFileTest, FormattedTextParsesBack) {
  for (bool activate : {false, true}) {
    for (bool reboot : {false, true}) {
      Responses r;
      r.target = "D:\\APPS\\VORN";
      r.activateDriver = activate;
      r.reboot = reboot;
      const std::string text = FormatResponses(r, "first line\nsecond line");
      EXPECT_EQ(text.rfind("; first line\r\n; second line\r\nTarget = D:\\APPS\\VORN\r\n", 0), 0u)
          << text;
      const ResponseParse parse = ParseResponses(text, "X");
      ASSERT_EQ(parse.error, "");
      EXPECT_EQ(Show(parse.responses), "Target=\"D:\\APPS\\VORN\"@3 ActivateDriver=" +
                                           std::string(activate ? "Yes" : "No") +
                                           " Reboot=" + (reboot ? "Yes" : "No"));
    }
  }
}

// Given files that cannot serve as a response file, reading should refuse each with a sentence
// that names it and says why.
TEST(ResponseFileTest, ReadRefusesWhatCannotBeRead) {
  ScopedMachine machine({.drives = "C"});
  machine.MakeFolder("C/FOLDER.RSP");
  machine.Write("C/BIG.RSP", std::string(kMaxResponseFileBytes + 1, ';'));
  machine.Write("C/FULL.RSP", std::string(kMaxResponseFileBytes - 13, ';') + "\nReboot = Yes");
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {
      {"C:\\NONE.RSP", "The response file C:\\NONE.RSP cannot be read: it does not exist."},
      {"C:\\NOFOLDER\\A.RSP",
       "The response file C:\\NOFOLDER\\A.RSP cannot be read: its folder does not exist."},
      {"Q:\\A.RSP", "The response file Q:\\A.RSP cannot be read: there is no such drive."},
      {"C:\\FOLDER.RSP", "The response file C:\\FOLDER.RSP cannot be read: it is a folder."},
      {"C:\\BIG.RSP", "The response file C:\\BIG.RSP cannot be read: it is larger than 64 KiB."},
      {"C:\\FULL.RSP", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ResponseParse parse = ReadResponseFile(c.path);
    EXPECT_EQ(parse.error, c.error);
  }
  EXPECT_EQ(ReadResponseFile("C:\\FULL.RSP").responses.reboot, true);
}

// A machine whose rename fails, as when the target is a read-only file held by another program.
class FailingMove : public platform::EnvWrapper {
 public:
  platform::ApiRet MoveReplace(const std::string&, const std::string&) override {
    return platform::ERROR_ACCESS_DENIED;
  }
};

// Given an existing response file, writing should replace it whole and leave nothing beside it; a
// write that fails should leave the old file as it was, and nothing beside it either.
TEST(ResponseFileTest, WriteReplacesWholeOrNotAtAll) {
  ScopedMachine machine({.drives = "C"});
  machine.MakeFolder("C/FLEET");
  machine.Write("C/FLEET/VORN.RSP", "Reboot = No\r\n");
  ASSERT_EQ(WriteResponseFile("C:\\FLEET\\VORN.RSP", "Reboot = Yes\r\n"), platform::NO_ERROR);
  EXPECT_EQ(machine.Read("C/FLEET/VORN.RSP"), "Reboot = Yes\r\n");

  FailingMove failing;
  {
    platform::ScopedEnv scope(&failing);
    EXPECT_EQ(WriteResponseFile("C:\\FLEET\\VORN.RSP", "Target = C:\\X\r\n"),
              platform::ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(machine.Read("C/FLEET/VORN.RSP"), "Reboot = Yes\r\n");
  EXPECT_EQ(WriteResponseFile("C:\\NOFOLDER\\VORN.RSP", "x"), platform::ERROR_PATH_NOT_FOUND);

  platform::FindHandle handle = 0;
  platform::FindResult found;
  std::vector<std::string> names;
  for (platform::ApiRet rc =
           platform::Os().FindFirst("C:\\FLEET\\*", platform::FILE_NORMAL, &handle, &found);
       rc == platform::NO_ERROR; rc = platform::Os().FindNext(handle, &found)) {
    names.push_back(found.name);
  }
  if (handle != 0) platform::Os().FindClose(handle);
  EXPECT_EQ(names, std::vector<std::string>{"VORN.RSP"});
}

}  // namespace
}  // namespace quarix
