#include "app/switches.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/machine.h"

namespace quarix {
namespace {

using quarix::testing::ScopedMachine;

std::string Show(const SwitchChoices& c) {
  auto yesNo = [](const std::optional<bool>& v) { return v ? (*v ? "Yes" : "No") : "-"; };
  return "userPath=" + c.userPath.value_or("-") + " activate=" + yesNo(c.activateDriver) +
         " reboot=" + yesNo(c.reboot);
}

class SwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.MakeFolder("C/FLEET");
    machine_.Write("C/FLEET/ALL.RSP",
                   "Target = D:\\APPS\\VORN\r\nActivateDriver = No\r\nReboot = Yes\r\n");
    machine_.Write("C/FLEET/ONDRIVEQ.RSP", "; shared\r\nTarget = Q:\\VORN\r\n");
    machine_.Write("C/FLEET/BADKEY.RSP", "Target = D:\\VORN\r\nReboto = Yes\r\n");
    machine_.Write("C/A_FILE", "in the way");
  }
  ScopedMachine machine_{{.drives = "CD", .ini = "free.C = 100\nfree.D = 100\n"}};
};

// Given the target and the response file, the choices should be the response file's, with /T:
// over its Target, and the target in the check's form; a refused target or file ends with a
// sentence that says which switch, or which file, line and key.
TEST_F(SwitchesTest, ResolveTable) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string choices;  // when accepted
    std::string error;
  } cases[] = {
      {{"/U"}, "userPath=- activate=- reboot=-", ""},
      {{"/U", "/T:d:\\apps\\vorn\\"}, "userPath=D:\\apps\\vorn activate=- reboot=-", ""},
      {{"/U", "/R:C:\\FLEET\\ALL.RSP"}, "userPath=D:\\APPS\\VORN activate=No reboot=Yes", ""},
      {{"/U", "/R:C:\\FLEET\\ALL.RSP", "/T:C:\\OTHER"},
       "userPath=C:\\OTHER activate=No reboot=Yes",
       ""},
      // /T: overrides a Target whose drive this machine does not have: not checked here.
      {{"/U", "/R:C:\\FLEET\\ONDRIVEQ.RSP", "/T:D:\\VORN"},
       "userPath=D:\\VORN activate=- reboot=-",
       ""},
      {{"/U", "/R:C:\\FLEET\\ONDRIVEQ.RSP"},
       "",
       "Response file C:\\FLEET\\ONDRIVEQ.RSP, line 2: the directory of Target is refused: Drive "
       "Q: cannot take the installation: it does not exist or has less than 15 megabytes free. "
       "Please choose another drive."},
      {{"/U", "/R:C:\\FLEET\\BADKEY.RSP", "/T:D:\\VORN"},
       "",
       "Response file C:\\FLEET\\BADKEY.RSP, line 2: unknown key \"Reboto\" (the keys are Target, "
       "ActivateDriver and Reboot)."},
      {{"/U", "/R:C:\\FLEET\\NONE.RSP"},
       "",
       "The response file C:\\FLEET\\NONE.RSP cannot be read: it does not exist."},
      {{"/U", "/T:VORN"},
       "",
       "The directory of /T: is refused: \"VORN\" is not a full path. Please enter the destination "
       "directory with its drive, for example C:\\VORN."},
      {{"/U", "/T:C:\\A_FILE\\VORN"},
       "",
       "The directory of /T: is refused: C:\\A_FILE is a file, so the destination directory cannot "
       "be made there. Please choose another destination directory."},
      {{"/W:C:\\OS2\\INSTALL\\quarix.log"},
       "",
       "The switch /W: names C:\\OS2\\INSTALL\\QUARIX.LOG, a file the installer writes itself; "
       "please name another file."},
      {{"/W:C:\\FLEET\\ALL.RSP", "/R:C:\\FLEET\\ALL.RSP"},
       "userPath=D:\\APPS\\VORN activate=No reboot=Yes",
       ""},
  };
  for (const Case& c : cases) {
    std::string args;
    for (std::string_view a : c.arguments) args += std::string(a) + " ";
    SCOPED_TRACE(args);
    const CommandLine line = ParseCommandLine(c.arguments);
    ASSERT_EQ(line.error, "");
    SwitchChoices choices;
    std::string error;
    const bool accepted = ResolveSwitches(line, 'C', &choices, &error);
    EXPECT_EQ(accepted, c.error.empty());
    EXPECT_EQ(error, c.error);
    if (accepted) {
      EXPECT_EQ(Show(choices), c.choices);
    }
  }
}

// Given a message log named like a file the installer keeps itself (in any spelling of the path,
// on the boot drive), or like the response file, it should be refused; any other file is fine.
TEST_F(SwitchesTest, MessageLogConflicts) {
  struct Case {
    std::vector<std::string_view> arguments;
    char boot;
    std::string conflict;
  } cases[] = {
      {{"/U", "/L1:C:\\FLEET\\RUN.LOG"}, 'C', ""},
      {{"/U", "/L1:c:/os2/install/QUARIX.log"},
       'C',
       "The switch /L1: names C:\\OS2\\INSTALL\\QUARIX.LOG, a file the installer writes itself; "
       "please name another file."},
      {{"/U", "/L1:C:\\OS2\\..\\CONFIG.SYS"},
       'C',
       "The switch /L1: names C:\\CONFIG.SYS, a file the installer writes itself; please name "
       "another file."},
      {{"/U", "/L1:D:\\CONFIG.QEB"},
       'D',
       "The switch /L1: names D:\\CONFIG.QEB, a file the installer writes itself; please name "
       "another file."},
      {{"/U", "/L1:D:\\CONFIG.SYS"}, 'C', ""},  // not the boot drive's
      {{"/U", "/R:C:\\FLEET\\ALL.RSP", "/L1:c:\\fleet\\all.rsp"},
       'C',
       "The switches /L1: and /R: name the same file; the log would spoil the response file."},
      {{"/W:C:\\A.RSP", "/L1:C:\\A.RSP"},
       'C',
       "The switches /L1: and /W: name the same file; the log would spoil the response file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.back()));
    EXPECT_EQ(MessageLogConflict(ParseCommandLine(c.arguments), c.boot), c.conflict);
  }
}

}  // namespace
}  // namespace quarix
