#include "actions/previous_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "core/install_state.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;

// Given the log's text (or none) and the boot drive, we should propose the directory of the last
// option-utility record, or the boot drive's VORN directory.
TEST(FindPreviousInstallDirTest, ProposesTheLastRecordedDirectory) {
  const std::string longDir = "C:\\" + std::string(400, 'L');
  struct Case {
    const char* what;
    const char* boot;
    bool writeLog;
    std::string log;
    std::string expected;
  } cases[] = {
      {"no log", "C", false, "", "C:\\VORN"},
      {"no log, boot D", "D", false, "", "D:\\VORN"},
      {"last record wins", "C", true,
       "[P]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\VORN\\vxoption.exe\r\n<End>\r\n[P]\r\n"
       "<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\APPS\\VORN\\vxoption.exe\r\n"
       "<FileInst>,C:\\APPS\\VORN\\readme.txt\r\n<End>\r\n",
       "C:\\APPS\\VORN"},
      {"not a record", "C", true, "see D:\\X\\vxoption.exe,\r\n<Start>\r\n", "C:\\VORN"},
      {"no comma", "C", true, "<FileInst>C:\\X\\vxoption.exe\r\n<End>\r\n", "C:\\VORN"},
      {"no backslash", "C", true, "<FileInst>,vxoption.exe\r\n<End>\r\n", "C:\\VORN"},
      {"last line without its end", "C", true,
       "<FileInst>,C:\\A\\vxoption.exe\r\n<FileInst>,C:\\B\\vxoption.exe", "C:\\A"},
      {"directory too long", "C", true, "<FileInst>," + longDir + "\\vxoption.exe\r\n", "C:\\VORN"},
      {"other products only", "C", true, "[Q]\r\n<FileInst>,C:\\Q\\q.exe\r\n", "C:\\VORN"},
      // A removal record names the path of the file record before it: the same directory.
      {"file removed after a failed write", "C", true,
       "[P]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\APPS\\VORN\\vxoption.exe\r\n"
       "<FileRemoved>,C:\\APPS\\VORN\\vxoption.exe\r\n",
       "C:\\APPS\\VORN"},
  };
  for (const Case& c : cases) {
    InstallerMachine machine;
    State().bootDrive = c.boot;
    if (c.writeLog) {
      quarix::testing::WriteHostFile(machine.HostOf("C:\\OS2\\INSTALL") + "/QUARIX.LOG", c.log);
    }
    EXPECT_EQ(FindPreviousInstallDir(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quarix
