// Entries whose central and local names differ, or hold a NUL or another control character, in
// installers built by quarix-pack from a zip taken byte for byte: verify reports the entry, and
// the real installer fails the package without writing anything under a damaged name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/programs.h"
#include "testing/zip.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* what;
  std::string local, central;
  const char* reported;  // what verify says of the entry
};

const NameCase kCases[] = {
    {"changed byte in the central name", "USERDIR/vxoption.exe", "USERDIR/vxopt\x96on.exe",
     "entry USERDIR/vxopt\\x96on.exe: its local header gives another name"},
    {"changed byte in the local name", "USERDIR/vxopt\x96on.exe", "USERDIR/vxoption.exe",
     "entry USERDIR/vxoption.exe: its local header gives another name"},
    {"NUL in the central name", "USERDIR/vxoption.exe", std::string("USERDIR/vxopt\0on.exe", 20),
     "entry USERDIR/vxopt\\x00on.exe: its name holds a control character"},
    {"NUL after the folder in both names", std::string("USERDIR/\0xoption.exe", 20),
     std::string("USERDIR/\0xoption.exe", 20),
     "entry USERDIR/\\x00xoption.exe: its name holds a control character"},
    {"control character in both names", "USERDIR/vx\x01option.exe", "USERDIR/vx\x01option.exe",
     "entry USERDIR/vx\\x01option.exe: its name holds a control character"},
    {"line break in the local name", "USERDIR/vx\noption.exe", "USERDIR/vxoption.exe",
     "entry USERDIR/vxoption.exe: its local header gives another name"},
};

// Given each damaged name, verify should fail naming the entry and what is wrong with it, and the
// installer should fail (exit 5, "Failed to extract archive!") with only the entry before the
// damaged one written and recorded, and roll that back.
TEST(EntryNames, DamagedNamesAreReportedAndNothingIsWrittenUnderThem) {
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    ZipEntry damaged{c.local, "option utility", true};
    damaged.centralName = c.central;
    WriteHostFile(tmp.path + "/misc/readme.txt", "read me\r\n");
    WriteHostFile(tmp.path + "/main.zip",
                  MakeZip({{"USERDIR/first.txt", "first"}, damaged, {"USERDIR/after.txt", "x"}}));
    const std::string installer = BuildInstaller(
        tmp.path,
        "product = \"Names\"\nversion = \"1.0\"\ncaption = \"Installing\"\n"
        "install_root = 'C:\\'\n\n[[package]]\nname = \"Misc\"\nfolder = \"misc\"\n\n"
        "[[package]]\nname = \"Main\"\nzip = \"main.zip\"\n");
    const RunResult verify = RunProgram({BuildDir() + "/quarix-pack", "verify", installer});
    EXPECT_EQ(verify.exitCode, 1) << verify.out;
    EXPECT_NE(verify.err.find("package 1 (Main): " + std::string(c.reported)), std::string::npos)
        << verify.err;

    const std::string machine = MakeMachine(tmp.path + "/machine");
    SetMachineKey(machine, "oemhlp", "none");
    const RunResult run = RunInstaller(installer, machine, {"/U"});
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_NE(run.out.find("Failed to extract archive!\n"), std::string::npos) << run.out;
    // The run rolled back: the entry before the damaged one was written and recorded, and is
    // gone again with the folder the run made for it.
    EXPECT_NE(run.out.find("The installation was rolled back.\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(MachineFile(machine, "C:\\VORN")));
    const std::string log = ReadHostFile(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
    EXPECT_NE(log.find("<FileInst>,C:\\VORN\\first.txt\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("vxopt"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace quarix::testing
