/*
 * Tests CreateDesktopObjects through the platform environment. A RecordingShell installed with
 * ScopedEnv turns each object request into one pipe-joined string, and each test compares those
 * strings and the install log text with expected values. A parameterised table fills one header
 * list per case. Separate tests cover expansion before splitting, the order of the lists, two runs
 * against the machine's desktop store, and lists too long after expansion.
 */
#include "actions/desktop_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/install_context.h"
#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::WriteHostFile;

// Records every WinCreateObject request and answers with a new handle.
class RecordingShell : public platform::EnvWrapper {
 public:
  // Joins the request as class|title|setup|location|option so a case can give it as one string;
  // the option is printed as a decimal number.
  platform::ObjectHandle CreateObject(const std::string& className, const std::string& title,
                                      const std::string& setup, const std::string& location,
                                      uint32_t option) override {
    calls.push_back(className + "|" + title + "|" + setup + "|" + location + "|" +
                    std::to_string(option));
    // Handles count from 1, so none reads as the 0 that means a failed creation.
    return static_cast<platform::ObjectHandle>(calls.size());
  }
  // In request order; an entry the operation refuses before asking the shell (setup too long,
  // empty class) adds nothing here.
  std::vector<std::string> calls;
};

// Indexes the lists array in RequestsAndRecords, so its order must stay folders, programs,
// shadows, objects as there.
enum ListKind { kFolders, kPrograms, kShadows, kObjects };

struct ObjectCase {
  const char* name;
  ListKind kind;
  std::string list;
  std::vector<std::string> calls;  // class|title|setup|location|option
  // The exact expected log text, CRLF line ends included; entries that made no request still
  // appear here.
  std::string records;
};

// Makes gtest print only the case name when a parameterised case fails.
void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }

// With an empty icon, the folder setup is ";OBJECTID=<X>" (13) plus ";" and these 190, which is
// 204 characters, over the 199 limit, so that entry is never requested.
const std::string kLongSetup(190, 'S');  // with ";OBJECTID=<X>" beyond 199 characters

// A list ending in a comma leaves one more, empty entry: an empty shadow is still requested as
// SHADOWID=;, while an object with no class is only recorded. The 380-character shadow target
// gives a setup of 9 + 380 + 1 = 390, too long for other objects but within the shadow limit of
// 399.
const ObjectCase kObjectCases[] = {
    {"WorkedFolder",
     kFolders,
     "Marowin VORN^Graphics/Pro,,<WP_DESKTOP>,<MAROWIN_DESKTOP>,ICONVIEWPOS=16 44 56 "
     "23;ALWAYSSORT=YES;OPEN=NO;DISABLETOOLBAR=1;",
     {"WPFolder|Marowin VORN^Graphics/Pro|;OBJECTID=<MAROWIN_DESKTOP>;ICONVIEWPOS=16 44 56 "
      "23;ALWAYSSORT=YES;OPEN=NO;DISABLETOOLBAR=1;|<WP_DESKTOP>|2"},
     "<WPSFolderAdd>,Marowin VORN^Graphics/Pro,,<WP_DESKTOP>,<MAROWIN_DESKTOP>,ICONVIEWPOS=16 44 "
     "56 23;ALWAYSSORT=YES;OPEN=NO;DISABLETOOLBAR=1;\r\n"},
    {"WorkedProgramEndsWithEmptySetup",
     kPrograms,
     "Uninstall,%USERPATH%\\UNINSTAL.EXE,,<MAROWIN_DESKTOP>,<MAROWIN_UNINSTAL>,",
     {"WPProgram|Uninstall|EXENAME=C:\\VORN\\UNINSTAL.EXE;OBJECTID=<MAROWIN_UNINSTAL>|<MAROWIN_DESKTOP>|2"},
     "<WPSProgramAdd>,Uninstall,C:\\VORN\\UNINSTAL.EXE,,<MAROWIN_DESKTOP>,<MAROWIN_UNINSTAL>,\r\n"},
    {"WorkedShadow",
     kShadows,
     "readme.txt,%USERPATH%\\readme.txt,<MAROWIN_DESKTOP>,<MAROWIN_README>",
     {"WPShadow|readme.txt|SHADOWID=C:\\VORN\\readme.txt;OBJECTID=<MAROWIN_README>;|<MAROWIN_DESKTOP>|2"},
     "<WPSShadowAdd>,readme.txt,C:\\VORN\\readme.txt,<MAROWIN_DESKTOP>,<MAROWIN_README>\r\n"},
    {"FolderWithoutIconOrId",
     kFolders,
     "A,,<WP_DESKTOP>,,ALWAYSSORT=YES;,B,,<WP_DESKTOP>,,",
     {"WPFolder|A|;ALWAYSSORT=YES;|<WP_DESKTOP>|2", "WPFolder|B||<WP_DESKTOP>|2"},
     "<WPSFolderAdd>,A,,<WP_DESKTOP>,,ALWAYSSORT=YES;\r\n<WPSFolderAdd>,B,,<WP_DESKTOP>,,\r\n"},
    {"FolderWithIcon",
     kFolders,
     "A,x.ico,<WP_DESKTOP>,<A>,",
     {"WPFolder|A|ICONFILE=x.ico;OBJECTID=<A>|<WP_DESKTOP>|2"},
     "<WPSFolderAdd>,A,x.ico,<WP_DESKTOP>,<A>,\r\n"},
    {"ProgramWithEmptyExecutable",
     kPrograms,
     "P,,i.ico,<F>,,X=1;",
     {"WPProgram|P|EXENAME=;ICONFILE=i.ico;X=1;|<F>|2"},
     "<WPSProgramAdd>,P,,i.ico,<F>,,X=1;\r\n"},
    {"ClassObjectWithoutId",
     kObjects,
     "Web,WPUrl,<F>,,URL=http://x/;",
     {"WPUrl|Web|URL=http://x/;|<F>|2"},
     "<WPSObjectAdd>,Web,WPUrl,<F>,,URL=http://x/;\r\n"},
    {"ClassObjectWithId",
     kObjects,
     "Web,WPUrl,<F>,<W>,URL=http://x/;",
     {"WPUrl|Web|OBJECTID=<W>;URL=http://x/;|<F>|2"},
     "<WPSObjectAdd>,Web,WPUrl,<F>,<W>,URL=http://x/;\r\n"},
    {"ClassObjectWithoutClassIsOnlyRecorded",
     kObjects,
     "Web,,<F>,<W>,URL=x;",
     {},
     "<WPSObjectAdd>,Web,,<F>,<W>,URL=x;\r\n"},
    {"ShadowListEndingWithComma",
     kShadows,
     "S,<WP_SYSTEM>,<F>,<S>,",
     {"WPShadow|S|SHADOWID=<WP_SYSTEM>;OBJECTID=<S>;|<F>|2", "WPShadow||SHADOWID=;||2"},
     "<WPSShadowAdd>,S,<WP_SYSTEM>,<F>,<S>\r\n<WPSShadowAdd>,,,,\r\n"},
    {"ObjectListEndingWithComma",
     kObjects,
     "W,WPUrl,<F>,,U=1;,",
     {"WPUrl|W|U=1;|<F>|2"},
     "<WPSObjectAdd>,W,WPUrl,<F>,,U=1;\r\n<WPSObjectAdd>,,,,,\r\n"},
    {"LastEntryWithMissingFields",
     kPrograms,
     "A,a.exe,,<F>,,,B,b.exe",
     {"WPProgram|A|EXENAME=a.exe|<F>|2", "WPProgram|B|EXENAME=b.exe||2"},
     "<WPSProgramAdd>,A,a.exe,,<F>,,\r\n<WPSProgramAdd>,B,b.exe,,,,\r\n"},
    {"SetupStringBeyondItsBufferIsRefused",
     kFolders,
     "Big,,<WP_DESKTOP>,<X>," + kLongSetup + ",Small,,<WP_DESKTOP>,,",
     {"WPFolder|Small||<WP_DESKTOP>|2"},
     "<WPSFolderAdd>,Big,,<WP_DESKTOP>,<X>," + kLongSetup +
         "\r\n<WPSFolderAdd>,Small,,<WP_DESKTOP>,,\r\n"},
    {"ShadowSetupMayUseFourHundredBytes",
     kShadows,
     "S," + std::string(380, 'p') + ",<F>,",
     {"WPShadow|S|SHADOWID=" + std::string(380, 'p') + ";|<F>|2"},
     "<WPSShadowAdd>,S," + std::string(380, 'p') + ",<F>,\r\n"},
};

// Empty fixture; its cases come from kObjectCases through INSTANTIATE_TEST_SUITE_P below.
class CreateDesktopObjectsTable : public ::testing::TestWithParam<ObjectCase> {};

// Given one header list, the operation should request each object with the setup string built from
// its fields and record every entry after its attempt.
TEST_P(CreateDesktopObjectsTable, RequestsAndRecords) {
  const ObjectCase& c = GetParam();
  LoggedMachine machine;
  // Pointers into the header let c.kind pick the one list to fill; the other three stay empty, so
  // they add neither requests nor records.
  std::string* lists[] = {&machine.state().header.folderList, &machine.state().header.programList,
                          &machine.state().header.shadowList, &machine.state().header.objectList};
  *lists[c.kind] = c.list;
  RecordingShell shell;
  {
    // The inner block ends the ScopedEnv before the recorded calls are checked.
    platform::ScopedEnv scope(&shell);
    CreateDesktopObjects(machine.ctx());
  }
  EXPECT_EQ(shell.calls, c.calls);
  EXPECT_EQ(machine.LogText(), c.records);
}

// Names each instance after its case, so a failure shows which row broke.
INSTANTIATE_TEST_SUITE_P(Cases, CreateDesktopObjectsTable, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Given a value with a comma, expanding before splitting shifts the fields of that entry and of
// every later one.
TEST(CreateDesktopObjects, CommaInVariableShiftsFields) {
  LoggedMachine machine;
  machine.state().userPath = "C:\\A,B";
  // Expanded, this becomes S,C:\A,B\r.txt,<F>,<S>,T,<WP_SYSTEM>,<F>,<T>, nine fields. Read four at
  // a time, S gets target C:\A and location B\r.txt. <S> gets target T and location <WP_SYSTEM>.
  // The leftover <T> becomes a last entry whose other fields are empty.
  machine.state().header.shadowList = "S,%USERPATH%\\r.txt,<F>,<S>,T,<WP_SYSTEM>,<F>,<T>";
  RecordingShell shell;
  {
    platform::ScopedEnv scope(&shell);
    CreateDesktopObjects(machine.ctx());
  }
  const std::vector<std::string> expected = {"WPShadow|S|SHADOWID=C:\\A;OBJECTID=<F>;|B\\r.txt|2",
                                             "WPShadow|<S>|SHADOWID=T;OBJECTID=<F>;|<WP_SYSTEM>|2",
                                             "WPShadow|<T>|SHADOWID=;||2"};
  EXPECT_EQ(shell.calls, expected);
}

// Lists are handled folders first, then programs, shadows and other objects.
TEST(CreateDesktopObjects, ListsInOrder) {
  LoggedMachine machine;
  // The lists are set in the reverse of the order expected, so only the operation's own order can
  // put the folder request first.
  machine.state().header.objectList = "O,WPUrl,<F>,,";
  machine.state().header.shadowList = "S,<WP_SYSTEM>,<F>,";
  machine.state().header.programList = "P,p.exe,,<F>,,";
  machine.state().header.folderList = "F,,<WP_DESKTOP>,<F>,";
  RecordingShell shell;
  {
    platform::ScopedEnv scope(&shell);
    CreateDesktopObjects(machine.ctx());
  }
  ASSERT_EQ(shell.calls.size(), 4u);
  // Each prefix length includes the pipe, so a class name that merely starts the same would not
  // match.
  EXPECT_EQ(shell.calls[0].substr(0, 9), "WPFolder|");
  EXPECT_EQ(shell.calls[1].substr(0, 10), "WPProgram|");
  EXPECT_EQ(shell.calls[2].substr(0, 9), "WPShadow|");
  EXPECT_EQ(shell.calls[3].substr(0, 6), "WPUrl|");
}

// Orders the fields differently from the recorded calls: class, title, object ID, location, setup.
std::string Summary(const platform::DesktopObject& o) {
  return o.className + "|" + o.title + "|" + o.objectId + "|" + o.location + "|" + o.setup;
}

// Given the object store of a real machine, a second installation should update the objects that
// carry an object ID and make new copies of those without one; an object in a folder that does not
// exist is not made, and its record is still written.
TEST(CreateDesktopObjects, SecondInstallationUpdatesObjectsWithIds) {
  LoggedMachine machine;
  WriteHostFile(machine.DriveC("VORN/readme.txt"), "read me\r\n");
  machine.state().header.folderList =
      "Marowin VORN^Graphics/Pro,,<WP_DESKTOP>,<MAROWIN_DESKTOP>,ALWAYSSORT=YES;";
  machine.state().header.programList =
      "Uninstall,%USERPATH%\\UNINSTAL.EXE,,<MAROWIN_DESKTOP>,<MAROWIN_UNINSTAL>,,Tool,%USERPATH%\\TOOL.EXE,,<MAROWIN_DESKTOP>,,,Lost,x.exe,,<NO_SUCH_FOLDER>,<LOST>,";
  machine.state().header.shadowList =
      "System,<WP_SYSTEM>,<MAROWIN_DESKTOP>,<MAROWIN_SYSTEM>,readme.txt,%USERPATH%\\readme.txt,<MAROWIN_DESKTOP>,<MAROWIN_README>";
  CreateDesktopObjects(machine.ctx());
  const auto first = platform::ReadDesktop(machine.root());
  const std::string firstLog = machine.LogText();
  CreateDesktopObjects(machine.ctx());
  const auto second = platform::ReadDesktop(machine.root());

  auto added = [](const std::vector<platform::DesktopObject>& all) {
    std::vector<std::string> out;
    for (const auto& o : all) {
      // rfind with position 0 is a starts-with test; it drops the objects whose ID begins with
      // <WP_, keeping only those the runs added.
      if (o.objectId.rfind("<WP_", 0) != 0) out.push_back(Summary(o));
    }
    return out;
  };
  const std::vector<std::string> once = {
      "WPFolder|Marowin "
      "VORN^Graphics/Pro|<MAROWIN_DESKTOP>|<WP_DESKTOP>|;OBJECTID=<MAROWIN_DESKTOP>;ALWAYSSORT=YES;",
      "WPProgram|Uninstall|<MAROWIN_UNINSTAL>|<MAROWIN_DESKTOP>|EXENAME=C:\\VORN\\UNINSTAL.EXE;OBJECTID=<MAROWIN_UNINSTAL>",
      "WPProgram|Tool||<MAROWIN_DESKTOP>|EXENAME=C:\\VORN\\TOOL.EXE",
      "WPShadow|System|<MAROWIN_SYSTEM>|<MAROWIN_DESKTOP>|SHADOWID=<WP_SYSTEM>;OBJECTID=<MAROWIN_SYSTEM>;",
      "WPShadow|readme.txt|<MAROWIN_README>|<MAROWIN_DESKTOP>|SHADOWID=C:\\VORN\\readme.txt;OBJECTID=<MAROWIN_README>;"};
  EXPECT_EQ(added(first), once);
  std::vector<std::string> twice = once;
  // Only Tool, which has no object ID, gains a second copy; the objects with IDs are updated, not
  // duplicated.
  twice.push_back("WPProgram|Tool||<MAROWIN_DESKTOP>|EXENAME=C:\\VORN\\TOOL.EXE");
  EXPECT_EQ(added(second), twice);
  // Every entry is recorded on each run, the one that failed included.
  EXPECT_NE(firstLog.find("<WPSProgramAdd>,Lost,x.exe,,<NO_SUCH_FOLDER>,<LOST>,\r\n"),
            std::string::npos);
  // Both runs write the same records, Lost's included, so the log is the first run's text twice.
  EXPECT_EQ(machine.LogText(), firstLog + firstLog);
}

// Given an object list that passes the expansion's buffer or the working copy only after
// expansion, that list is not applied at all, the failure is reported, and the other lists are
// applied.
TEST(CreateDesktopObjects, ListTooLongAfterExpansionIsReported) {
  for (int copies : {11, 13}) {  // 11 x 400 passes the 4,999 copy; 13 x 400 the 4,095 buffer too
    SCOPED_TRACE(copies);
    LoggedMachine machine;
    machine.state().userPath = "C:\\" + std::string(396, 'u');
    std::string objects;
    for (int i = 0; i < copies; ++i) objects += "U" + std::to_string(i) + ",WPUrl,<F>,,%USERPATH%,";
    // Drops the trailing comma, which would otherwise add an empty last entry to the list.
    objects.pop_back();
    machine.state().header.objectList = objects;
    // The shadow list must still be requested and recorded although the object list is refused.
    machine.state().header.shadowList = "S,<WP_SYSTEM>,<F>,<S>";
    RecordingShell shell;
    quarix::testing::RecordingUi ui;
    // Captures the text of the reported error so it can be compared below.
    quarix::testing::ScopedUi uiScope(machine.ctx(), &ui);
    int result;
    {
      platform::ScopedEnv scope(&shell);
      result = CreateDesktopObjects(machine.ctx());
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ui.messageTexts(),
              (std::vector<std::string>{"The desktop objects of the object list were not created: "
                                        "the list is longer than 4,999 characters after "
                                        "expansion."}));
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"WPShadow|S|SHADOWID=<WP_SYSTEM>;OBJECTID=<S>;|<F>|2"}));
    EXPECT_EQ(machine.LogText(), "<WPSShadowAdd>,S,<WP_SYSTEM>,<F>,<S>\r\n");
    // The test expects the reported error to leave the install phase at kAborted.
    EXPECT_EQ(machine.state().installPhase, InstallPhase::kAborted);
  }
}

}  // namespace
}  // namespace quarix
