#include "actions/previous_dir.h"

#include <gtest/gtest.h>

#include <string>

#include "core/install_context.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;

// Given the log's text (or none) and the boot drive, we should propose the directory of the last
// "<FileInst>" record of the option utility, or the boot drive's VORN directory.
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
      // The program object of the same installation holds the utility's path too, after the file
      // record; only the file record names the directory.
      {"program object after the file", "C", true,
       "[P]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,D:\\APPS\\VORN\\vxoption.exe\r\n"
       "<WPSProgramAdd>,VORN^Options,D:\\APPS\\VORN\\vxoption.exe,,<MAROWIN_DESKTOP>,"
       "<MAROWIN_OPTIONS>,STARTUPDIR=D:\\APPS\\VORN;\r\n<End>\r\n",
       "D:\\APPS\\VORN"},
      {"program object only", "C", true,
       "<WPSProgramAdd>,VORN^Options,D:\\X\\vxoption.exe,,<A>,<B>,STARTUPDIR=D:\\X;\r\n",
       "C:\\VORN"},
      {"another file whose name holds the utility's", "C", true,
       "<FileInst>,C:\\A\\vxoption.exe\r\n<FileInst>,C:\\B\\vxoption.exe.bak\r\n"
       "<FileInst>,C:\\vxoption.exe\\readme.txt\r\n",
       "C:\\A"},
      {"name in upper case", "C", true, "<FileInst>,C:\\A\\VXOPTION.EXE\r\n", "C:\\A"},
      {"a directory record", "C", true,
       "<FileInst>,C:\\A\\vxoption.exe\r\n<NewDir>,C:\\B\\vxoption.exe\r\n", "C:\\A"},
      {"not a record", "C", true, "see D:\\X\\vxoption.exe,\r\n<Start>\r\n", "C:\\VORN"},
      {"no comma", "C", true, "<FileInst>C:\\X\\vxoption.exe\r\n<End>\r\n", "C:\\VORN"},
      {"no backslash", "C", true, "<FileInst>,vxoption.exe\r\n<End>\r\n", "C:\\VORN"},
      {"last line without its end", "C", true,
       "<FileInst>,C:\\A\\vxoption.exe\r\n<FileInst>,C:\\B\\vxoption.exe", "C:\\A"},
      {"directory too long", "C", true, "<FileInst>," + longDir + "\\vxoption.exe\r\n", "C:\\VORN"},
      {"other products only", "C", true, "[Q]\r\n<FileInst>,C:\\Q\\q.exe\r\n", "C:\\VORN"},
      // The utility of the later run was deleted again after its data failed: it was installed
      // nowhere, and the earlier run's directory stands.
      {"file removed after a failed write", "C", true,
       "[P]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\OLD\\vxoption.exe\r\n<End>\r\n"
       "[P]\r\n<Version>,3.0\r\n<Start>\r\n<FileInst>,C:\\APPS\\VORN\\vxoption.exe\r\n"
       "<FileRemoved>,C:\\APPS\\VORN\\vxoption.exe\r\n",
       "C:\\OLD"},
      {"another file removed after the utility", "C", true,
       "<FileInst>,C:\\A\\vxoption.exe\r\n<FileInst>,C:\\A\\b.bin\r\n"
       "<FileRemoved>,C:\\A\\b.bin\r\n",
       "C:\\A"},
  };
  for (const Case& c : cases) {
    InstallerMachine machine;
    machine.state().bootDrive = c.boot;
    if (c.writeLog) {
      quarix::testing::WriteHostFile(machine.HostOf("C:\\OS2\\INSTALL") + "/QUARIX.LOG", c.log);
    }
    EXPECT_EQ(FindPreviousInstallDir(machine.state()), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quarix
