#include "actions/config_sys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "actions/config_sys_table.h"
#include "core/install_context.h"
#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

// The side files ("CONFIG.$...") left on drive C.
std::vector<std::string> SideFiles(const quarix::testing::ScopedMachine& machine) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(machine.Host("C"))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("CONFIG.$", 0) == 0) names.push_back(name);
  }
  return names;
}

using quarix::testing::LoggedMachine;
using quarix::testing::ReadHostFile;
using quarix::testing::WriteHostFile;

struct EditCase {
  const char* name;
  std::string before;   // CONFIG.SYS bytes before the edit
  std::string lines;    // configLineList
  std::string sets;     // setVariableList
  std::string paths;    // pathAdditionList
  std::string after;    // CONFIG.SYS bytes after the edit
  std::string records;  // what the install log received
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const std::string R = "<CFRemLine>,C:\\CONFIG.SYS,";
const std::string A = "<CFAddLine>,C:\\CONFIG.SYS,";

const EditCase kEditCases[] = {
    {"EmptyListsStillRewriteLineEnds", "A\r\nB\rgone\nC", "", "", "", "A\r\nB\r\nC\r\n", ""},
    {"LineFeedsOnlyBecomeCrLf", "A\nB\n", "", "", "", "A\r\nB\r\n", ""},
    {"WorkedExampleMovesLineToEnd", "device=c:\\os2\\qebhelp.sys /q\r\nREM x\r\n",
     "DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q", "", "",
     "REM x\r\nDEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n",
     R + "device=c:\\os2\\qebhelp.sys /q\r\n" + A + "DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n"},
    {"NeighbouringEqualLinesBothRemoved", "X=1\r\nx=1\r\nY\r\n", "X=1", "", "", "Y\r\nX=1\r\n",
     R + "X=1\r\n" + R + "x=1\r\n" + A + "X=1\r\n"},
    {"BlanksAndTabsDoNotMatch", "X =1\r\nX=1 \r\nX\t=1\r\n", "X=1", "", "",
     "X =1\r\nX=1 \r\nX\t=1\r\nX=1\r\n", A + "X=1\r\n"},
    {"EntryTwiceEndsUpOnce", "A\r\n", "X=1,X=1", "", "", "A\r\nX=1\r\n",
     A + "X=1\r\n" + R + "X=1\r\n" + A + "X=1\r\n"},
    {"RemSetCountsAndIsReplacedInPlace", "REM SET NAME=x\r\nB\r\n", "", "NAME,v,1", "",
     "SET NAME=v\r\nB\r\n", R + "REM SET NAME=x\r\n" + A + "SET NAME=v\r\n"},
    {"BlanksAroundNameAreLeftOut", "SET NAME = x\r\nset  other=y\r\n", "", "NAME,v,1,OTHER,w,1", "",
     "SET NAME=v\r\nSET OTHER=w\r\n",
     R + "SET NAME = x\r\n" + A + "SET NAME=v\r\n" + R + "set  other=y\r\n" + A +
         "SET OTHER=w\r\n"},
    {"LongerNameIsAnotherVariable", "SET NAMEX=x\r\n", "", "NAME,v,1", "",
     "SET NAMEX=x\r\nSET NAME=v\r\n", A + "SET NAME=v\r\n"},
    {"ModeZeroKeepsExistingSetting", "SET NAME=x\r\n", "", "NAME,v,0", "", "SET NAME=x\r\n", ""},
    {"ModeZeroAppendsMissingSetting", "A\r\n", "", "NAME,v,0", "", "A\r\nSET NAME=v\r\n",
     A + "SET NAME=v\r\n"},
    {"OnlyFirstSettingIsLookedAt", "SET N=1\r\nSET N=2\r\n", "", "N,3,1", "",
     "SET N=3\r\nSET N=2\r\n", R + "SET N=1\r\n" + A + "SET N=3\r\n"},
    {"ValueIsExpandedNameIsNot", "", "", "%BOOTDRIVE%,%USERPATH%,1", "",
     "SET %BOOTDRIVE%=C:\\VORN\r\n", A + "SET %BOOTDRIVE%=C:\\VORN\r\n"},
    {"LastSetEntryWithoutModeIsModeZero", "SET N=1\r\n", "", "M,2,1,N,5", "",
     "SET N=1\r\nSET M=2\r\n", A + "SET M=2\r\n"},
    {"LastSetEntryWithoutValueIsIgnored", "", "", "M,2,1,N", "", "SET M=2\r\n", A + "SET M=2\r\n"},
    {"ListValueAlreadyInRestIsKept", "LIBPATH=.;C:\\VORN\\DLL;\r\n", "", "", "LIBPATH,C:\\vorn",
     "LIBPATH=.;C:\\VORN\\DLL;\r\n", ""},
    {"ListValueIsAppended", "LIBPATH=.;C:\\VORN\\DLL;\r\n", "", "", "LIBPATH,D:\\X",
     "LIBPATH=.;C:\\VORN\\DLL;D:\\X;\r\n",
     R + "LIBPATH=.;C:\\VORN\\DLL;\r\n" + A + "LIBPATH=.;C:\\VORN\\DLL;D:\\X;\r\n"},
    {"MissingFinalSemicolonIsSupplied", "LIBPATH=.;C:\\OS2\r\n", "", "", "LIBPATH,D:\\X",
     "LIBPATH=.;C:\\OS2;D:\\X;\r\n",
     R + "LIBPATH=.;C:\\OS2\r\n" + A + "LIBPATH=.;C:\\OS2;D:\\X;\r\n"},
    {"StatementWithBlanksIsFound", "  libpath =.;\r\n", "", "", "LIBPATH,D:\\X",
     "  libpath =.;D:\\X;\r\n", R + "  libpath =.;\r\n" + A + "  libpath =.;D:\\X;\r\n"},
    {"MissingStatementIsAppended", "A\r\n", "", "", "HELP,%USERPATH%\\HELP",
     "A\r\nHELP=C:\\VORN\\HELP;\r\n", A + "HELP=C:\\VORN\\HELP;\r\n"},
    {"AdditionsComeInListOrder", "A\r\n", "L1", "S,1,1", "P,1", "A\r\nL1\r\nSET S=1\r\nP=1;\r\n",
     A + "L1\r\n" + A + "SET S=1\r\n" + A + "P=1;\r\n"},
    {"LastLineWithoutLineEndIsKept", "A\r\nLAST", "B", "", "", "A\r\nLAST\r\nB\r\n", A + "B\r\n"},
};

class EditConfigSysTable : public ::testing::TestWithParam<EditCase> {};

// Given CONFIG.SYS and the three lists, the editor should write the expected file and record every
// line it takes out or adds.
TEST_P(EditConfigSysTable, WritesFileAndRecords) {
  const EditCase& c = GetParam();
  LoggedMachine machine;
  WriteHostFile(machine.DriveC("CONFIG.SYS"), c.before);
  machine.state().header.configLineList = c.lines;
  machine.state().header.setVariableList = c.sets;
  machine.state().header.pathAdditionList = c.paths;
  EXPECT_EQ(EditConfigSys(machine.ctx()), 0);
  EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), c.after);
  EXPECT_EQ(machine.LogText(), c.records);
  EXPECT_EQ(SideFiles(machine), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, EditConfigSysTable, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Given a CONFIG.SYS that the lists do not change and whose lines already end in CR LF, the editor
// should leave the file as it is, its date included, and record nothing; one whose line ends it
// mends is written.
TEST(EditConfigSys, FileWithNothingToChangeKeepsItsDate) {
  for (const char* before : {"A\r\nB\r\n", "A\nB\n"}) {
    SCOPED_TRACE(before);
    LoggedMachine machine;
    const std::string path = machine.DriveC("CONFIG.SYS");
    WriteHostFile(path, before);
    const auto date = std::filesystem::last_write_time(path) - std::chrono::hours(24 * 100);
    std::filesystem::last_write_time(path, date);
    EXPECT_EQ(EditConfigSys(machine.ctx()), 0);
    EXPECT_EQ(ReadHostFile(path), "A\r\nB\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(path) == date, std::string(before) == "A\r\nB\r\n");
    EXPECT_EQ(machine.LogText(), "");
  }
}

// Given a second installation with the same lists, the editor should find its own lines and replace
// or keep them instead of doubling them.
TEST(EditConfigSys, SecondInstallationDoesNotDoubleLines) {
  LoggedMachine machine;
  WriteHostFile(machine.DriveC("CONFIG.SYS"), "LIBPATH=.;\r\n");
  machine.state().header.configLineList = "DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q";
  machine.state().header.setVariableList = "VORN,%USERPATH%,1";
  machine.state().header.pathAdditionList = "LIBPATH,%USERPATH%\\DLL";
  ASSERT_EQ(EditConfigSys(machine.ctx()), 0);
  const std::string first = ReadHostFile(machine.DriveC("CONFIG.SYS"));
  const std::string firstRecords = machine.LogText();
  ASSERT_EQ(EditConfigSys(machine.ctx()), 0);
  EXPECT_EQ(first,
            "LIBPATH=.;C:\\VORN\\DLL;\r\nDEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\nSET VORN=C:\\VORN\r\n");
  // The whole line moves to the end again; the SET line is replaced where it stands.
  EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")),
            "LIBPATH=.;C:\\VORN\\DLL;\r\nSET VORN=C:\\VORN\r\nDEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n");
  EXPECT_EQ(machine.LogText().substr(firstRecords.size()),
            R + "DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n" + A + "DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n" +
                R + "SET VORN=C:\\VORN\r\n" + A + "SET VORN=C:\\VORN\r\n");
}

// Given a file the editor cannot take whole, it should leave the file as it is, record nothing and
// return 1.
struct RefusedCase {
  const char* name;
  std::string before;
  std::string lines;
  const char* reason;  // as the message gives it
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

std::string ManyLines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "REM " + std::to_string(i) + "\r\n";
  return text;
}

constexpr char kLimits[] = "it has a line longer than 8,195 characters or more than 8,196 lines";

const RefusedCase kRefusedCases[] = {
    {"LineLongerThanOneRead", "A\r\n" + std::string(8194, 'x') + "\r\nB\r\n", "N=1", kLimits},
    {"LastLineLongerThanOneRead", "A\r\n" + std::string(8196, 'x'), "N=1", kLimits},
    {"MoreLinesThanTheTable", ManyLines(kConfigMaxLines + 1), "N=1", kLimits},
    {"AdditionsOverflowTheTable", ManyLines(kConfigMaxLines - 1), "N=1,N=2",
     "it would grow past 8,196 lines"},
    // Eleven copies of a 399-character user directory pass the expansion's 4,095 characters.
    {"ValueTooLongAfterExpansion", "A\r\n",
     "N=1,LIBPATH=%USERPATH%%USERPATH%%USERPATH%%USERPATH%%USERPATH%%USERPATH%%USERPATH%"
     "%USERPATH%%USERPATH%%USERPATH%%USERPATH%",
     "a value is longer than 4,095 characters after expansion"},
    // A line break inside an entry would add a line that no record names and forge a record.
    {"LineBreakInsideAnEntry", "A\r\n", "N=1,X=1\r\n<FileInst>,C:\\OS2\\KERNEL",
     "a line would hold a control character"},
    {"ControlCharacterAfterExpansion", "A\r\n", "N=1,X=%USERPATH%",
     "a line would hold a control character"},
};

class EditConfigSysRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(EditConfigSysRefused, LeavesFileUntouched) {
  const RefusedCase& c = GetParam();
  LoggedMachine machine;
  WriteHostFile(machine.DriveC("CONFIG.SYS"), c.before);
  machine.state().header.configLineList = c.lines;
  // 399 characters, the last a control character (Ctrl+Z).
  machine.state().userPath = "C:\\" + std::string(395, 'u') + "\x1A";
  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scope(machine.ctx(), &ui);
  EXPECT_EQ(EditConfigSys(machine.ctx()), 1);
  EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), c.before);
  EXPECT_EQ(machine.LogText(), "");
  // The message says why and names the lines to add by hand, the first of them whole.
  const std::vector<std::string> messages = ui.messageTexts();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("C:\\CONFIG.SYS was not changed: " + std::string(c.reason) +
                                  ". Please make these changes to it by hand:\nN=1",
                              0),
            0u)
      << messages[0];
  EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditConfigSysRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest line one read takes whole still edits normally.
TEST(EditConfigSys, LineThatFillsOneReadIsKept) {
  LoggedMachine machine;
  const std::string longLine(8193, 'x');  // with CR LF exactly 8,195 characters
  WriteHostFile(machine.DriveC("CONFIG.SYS"), longLine + "\r\n");
  machine.state().header.configLineList = "N=1";
  EXPECT_EQ(EditConfigSys(machine.ctx()), 0);
  EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), longLine + "\r\nN=1\r\n");
}

TEST(EditConfigSys, MissingFileIsNotCreated) {
  LoggedMachine machine;
  std::filesystem::remove(machine.DriveC("CONFIG.SYS"));
  machine.state().header.configLineList = "N=1";
  EXPECT_EQ(EditConfigSys(machine.ctx()), 1);
  EXPECT_FALSE(std::filesystem::exists(machine.DriveC("CONFIG.SYS")));
  EXPECT_EQ(machine.LogText(), "");
}

TEST(EditConfigSys, ReadOnlyFileIsLeftAlone) {
  LoggedMachine machine;
  WriteHostFile(machine.DriveC("CONFIG.SYS"), "A\r\n");
  ASSERT_EQ(platform::Os().SetReadOnly("C:\\CONFIG.SYS", true), 0);
  machine.state().header.configLineList = "N=1";
  EXPECT_EQ(EditConfigSys(machine.ctx()), 1);
  EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), "A\r\n");
  EXPECT_EQ(machine.LogText(), "");
}

// Breaks the writing of the side file: either its open fails, or it is on a disk that is full, so
// its write fails.
quarix::testing::FaultyFiles BrokenSideFile(bool failOpen) {
  quarix::testing::FileFaults faults;
  if (failOpen) faults.openError = platform::ERROR_ACCESS_DENIED;
  faults.failWriteFrom = 1;
  const std::string side = ConfigSideFilePath("C:\\CONFIG.SYS");
  return quarix::testing::FaultyFiles(
      [side](const std::string& path, const char*) { return path == side; }, faults);
}

// Given a write of the new CONFIG.SYS that fails, the old file should stay whole, no side file
// should remain and nothing should be recorded.
TEST(EditConfigSys, FailedWriteKeepsOldFileWhole) {
  for (bool failOpen : {true, false}) {
    SCOPED_TRACE(failOpen ? "open fails" : "write fails");
    LoggedMachine machine;
    const std::string before = ManyLines(2000);  // more than one stream buffer
    WriteHostFile(machine.DriveC("CONFIG.SYS"), before);
    machine.state().header.configLineList = "DEVICE=X";
    quarix::testing::FaultyFiles broken = BrokenSideFile(failOpen);
    int result;
    {
      platform::ScopedEnv scope(&broken);
      result = EditConfigSys(machine.ctx());
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), before);
    EXPECT_EQ(SideFiles(machine), std::vector<std::string>{});
    EXPECT_EQ(machine.LogText(), "");
  }
}

// The side file is this process's own: the extension becomes ".$" and the process id.
TEST(ConfigSideFilePath, ReplacesTheExtensionWithTheProcess) {
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(ConfigSideFilePath("C:\\CONFIG.SYS"), "C:\\CONFIG.$" + pid);
  EXPECT_EQ(ConfigSideFilePath("D:\\A.B\\CONFIG"), "D:\\A.B\\CONFIG.$" + pid);
}

}  // namespace
}  // namespace quarix
