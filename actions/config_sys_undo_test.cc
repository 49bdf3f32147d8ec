#include "actions/config_sys_undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "actions/config_sys.h"
#include "core/install_context.h"
#include "core/install_log_reader.h"
#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::ReadHostFile;
using quarix::testing::WriteHostFile;
using Step = ConfigSysUndoStep;

constexpr char kConfig[] = "C:\\CONFIG.SYS";

// The CONFIG.SYS records of a log text (a section of its own).
std::vector<ConfigSysRecord> RecordsOf(const std::string& logText) {
  InstallLogContents log;
  LogDamage damage;
  EXPECT_TRUE(ParseInstallLog("[P]\r\n<Version>,1\r\n<Start>\r\n" + logText, &log, &damage))
      << damage.reason;
  std::vector<ConfigSysRecord> records;
  if (log.sections.empty()) return records;
  for (const LogRecord& r : log.sections[0].records) {
    EXPECT_EQ(r.fields[0], kConfig);
    records.push_back({r.tag == LogTag::kAddLine, r.fields[1]});
  }
  return records;
}

std::string Describe(const std::vector<Step>& steps) {
  static const char* const kinds[] = {"out",      "back",        "appended",  "not found",
                                      "not read", "not written", "not locked"};
  std::string out;
  for (const Step& s : steps) out += std::string(kinds[s.kind]) + ": " + s.line + "\n";
  return out;
}

struct RoundTrip {
  const char* name;
  std::string before;  // CONFIG.SYS before the installation
  std::string lines, sets, paths;
  std::string undone;  // CONFIG.SYS after the edit was undone
};

// Given an edit the installer made, undoing its records should give the file back as it was; a
// line the editor took out because it equals one it added comes back where the added line stood,
// which is the end of the file.
TEST(UndoConfigSysEdits, TakesBackWhatTheEditorDid) {
  const RoundTrip cases[] = {
      {"appended line", "A\r\n", "DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q", "", "", "A\r\n"},
      {"equal line moved to the end", "device=c:\\os2\\qebhelp.sys /q\r\nREM x\r\n",
       "DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q", "", "",
       "REM x\r\ndevice=c:\\os2\\qebhelp.sys /q\r\n"},
      {"two equal lines", "X=1\r\nx=1\r\nY\r\n", "X=1", "", "", "Y\r\nX=1\r\nx=1\r\n"},
      {"entry twice", "A\r\n", "X=1,X=1", "", "", "A\r\n"},
      {"SET replaced in place", "REM SET NAME=x\r\nB\r\n", "", "NAME,v,1", "",
       "REM SET NAME=x\r\nB\r\n"},
      {"SET appended", "A\r\n", "", "NAME,v,0", "", "A\r\n"},
      {"list statement extended in place", "LIBPATH=.;C:\\OS2\r\nB\r\n", "", "", "LIBPATH,D:\\X",
       "LIBPATH=.;C:\\OS2\r\nB\r\n"},
      {"all three lists", "A\r\nSET S=0\r\nP=.;\r\nZ\r\n", "L1,A", "S,1,1,T,2,0", "P,1,Q,2",
       "SET S=0\r\nP=.;\r\nZ\r\nA\r\n"},
  };
  for (const RoundTrip& c : cases) {
    LoggedMachine machine;
    InstallState& s = machine.state();
    s.header.configLineList = c.lines;
    s.header.setVariableList = c.sets;
    s.header.pathAdditionList = c.paths;
    WriteHostFile(machine.DriveC("CONFIG.SYS"), c.before);
    ASSERT_EQ(EditConfigSys(machine.ctx()), 0) << c.name;
    ASSERT_NE(ReadHostFile(machine.DriveC("CONFIG.SYS")), c.before) << c.name;

    std::vector<Step> steps;
    EXPECT_TRUE(UndoConfigSysEdits(kConfig, RecordsOf(machine.LogText()), false, &steps))
        << c.name << "\n"
        << Describe(steps);
    EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), c.undone) << c.name;
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC("CONFIG.$$$"))) << c.name;
  }
}

struct Later {
  const char* name;
  std::string now;      // CONFIG.SYS when it is undone (changed after the installation)
  std::string records;  // the installation's records
  std::string after;
  std::string steps;  // Describe()
  bool undone;
};

// Given a file that changed after the installation, each edit should be undone where its added line
// is found by its exact text, and reported as left where it is not; a line it had replaced then
// goes back at the end.
TEST(UndoConfigSysEdits, ReportsWhatChangedSince) {
  const std::string R = "<CFRemLine>,C:\\CONFIG.SYS,", A = "<CFAddLine>,C:\\CONFIG.SYS,";
  const Later cases[] = {
      {"added line edited", "A\r\nX=2\r\n", A + "X=1\r\n", "A\r\nX=2\r\n", "not found: X=1\n",
       false},
      {"letter case changed", "x=1\r\n", A + "X=1\r\n", "x=1\r\n", "not found: X=1\n", false},
      {"replacement edited", "SET N=mine\r\nB\r\n", R + "SET N=old\r\n" + A + "SET N=new\r\n",
       "SET N=mine\r\nB\r\nSET N=old\r\n", "not found: SET N=new\nappended: SET N=old\n", false},
      {"one edit of two found", "SET N=new\r\nZ\r\n",
       A + "Y=1\r\n" + R + "SET N=old\r\n" + A + "SET N=new\r\n", "SET N=old\r\nZ\r\n",
       "out: SET N=new\nback: SET N=old\nnot found: Y=1\n", false},
      {"the last of equal lines", "X\r\nA\r\nX\r\n", A + "X\r\n", "X\r\nA\r\n", "out: X\n", true},
      {"lines the user added stay", "U\r\nA\r\nX=1\r\nV\r\n", A + "X=1\r\n", "U\r\nA\r\nV\r\n",
       "out: X=1\n", true},
      {"removal without addition", "A\r\n", R + "B\r\n", "A\r\nB\r\n", "appended: B\n", true},
  };
  for (const Later& c : cases) {
    LoggedMachine machine;
    WriteHostFile(machine.DriveC("CONFIG.SYS"), c.now);
    std::vector<Step> steps;
    EXPECT_EQ(UndoConfigSysEdits(kConfig, RecordsOf(c.records), false, &steps), c.undone) << c.name;
    EXPECT_EQ(Describe(steps), c.steps) << c.name;
    EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), c.after) << c.name;
  }
}

// Fails the move of the new file into place, as a full disk or a crash at that moment would.
class FailingMove : public platform::EnvWrapper {
 public:
  platform::ApiRet MoveReplace(const std::string&, const std::string&) override {
    return platform::ERROR_DISK_FULL;
  }
};

// Given a file that cannot be read, written or replaced, or a dry run, the file should stay exactly
// as it was and the result should say what would have been done or why nothing was.
TEST(UndoConfigSysEdits, LeavesTheFileWholeWhenItCannotWrite) {
  const std::string records = "<CFAddLine>,C:\\CONFIG.SYS,X=1\r\n";
  const std::string before = "A\nX=1\n";  // bare line feeds: any rewrite would show
  struct Case {
    const char* name;
    bool dryRun, readOnly, failMove, missing, tooLong;
    std::string steps;
    bool undone;
  } cases[] = {
      {"dry run", true, false, false, false, false, "out: X=1\n", true},
      {"read-only", false, true, false, false, false, "not written: C:\\CONFIG.SYS\n", false},
      {"read-only, dry run", true, true, false, false, false, "not written: C:\\CONFIG.SYS\n",
       false},
      {"move fails", false, false, true, false, false, "not written: C:\\CONFIG.SYS\n", false},
      {"missing", false, false, false, true, false, "not read: C:\\CONFIG.SYS\n", false},
      {"line longer than a read", false, false, false, false, true, "not read: C:\\CONFIG.SYS\n",
       false},
  };
  for (const Case& c : cases) {
    LoggedMachine machine;
    const std::string content = c.tooLong ? before + std::string(9000, 'L') + "\n" : before;
    if (c.missing) {
      std::filesystem::remove(machine.DriveC("CONFIG.SYS"));
    } else {
      WriteHostFile(machine.DriveC("CONFIG.SYS"), content);
    }
    if (c.readOnly) {
      ASSERT_EQ(platform::Os().SetReadOnly(kConfig, true), platform::NO_ERROR);
    }
    FailingMove failing;
    std::optional<platform::ScopedEnv> scope;
    if (c.failMove) scope.emplace(&failing);
    std::vector<Step> steps;
    EXPECT_EQ(UndoConfigSysEdits(kConfig, RecordsOf(records), c.dryRun, &steps), c.undone)
        << c.name;
    EXPECT_EQ(Describe(steps), c.steps) << c.name;
    if (!c.missing) {
      EXPECT_EQ(ReadHostFile(machine.DriveC("CONFIG.SYS")), content) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC("CONFIG.$$$"))) << c.name;
  }
}

}  // namespace
}  // namespace quarix
