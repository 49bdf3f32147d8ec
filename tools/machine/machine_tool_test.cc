// quarix-machine run as a program, its level files read back by an independent reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace {

namespace fs = std::filesystem;

using ProgramRun = quarix::testing::RunResult;
using quarix::testing::RunProgram;

// Runs the built binary from QUARIX_BUILD_DIR with args after the program name.
ProgramRun Machine(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(QUARIX_BUILD_DIR) + "/quarix-machine");
  return RunProgram(args);
}

// A second reader of level files, written apart from the start-up code in Python, so that the
// files the tool writes are checked against an independent reading: the record position from the
// header, the version byte, the decimal FixPak number of the CSD level from its fifth character.
const char kReader[] = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = struct.unpack_from('<I', data, 33)[0]
record = data[pos:pos + 128]
csd = record[7:15].split(b'\0')[0][4:8].decode('ascii').strip()
digits = ''
for ch in csd:
    if not ch.isdigit():
        break
    digits += ch
print(record[3], int(digits or '0'))
)";

class MachineToolTest : public ::testing::Test {
 protected:
  // The reader script lies in the temporary folder, so BadInputFailsCleanly counts it as one of
  // its two entries.
  MachineToolTest() { quarix::testing::WriteHostFile(dir_ + "/reader.py", kReader); }
  // "version fixpak" of a level file, or "" when it does not exist.
  std::string Level(const std::string& path) {
    // A missing file gives "", so a case can expect that no level file exists.
    if (!fs::exists(path)) return "";
    ProgramRun r = RunProgram({"/usr/bin/python3", dir_ + "/reader.py", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Keeps only the first line, "version fixpak", for example "64 15".
    return r.out.substr(0, r.out.find('\n'));
  }
  // tmp_ must be declared before dir_: members are initialised in declaration order, and dir_
  // reads tmp_.path.
  quarix::testing::TempDir tmp_;
  const std::string dir_ = tmp_.path;
};

TEST_F(MachineToolTest, InitWritesLevelFilesAnIndependentReaderAccepts) {
  // --fixpak sets the FixPak level in SYSLEVEL.OS2 and --fpk the one in SYSLEVEL.FPK, as the two
  // expected levels show.
  ProgramRun r = Machine({"init", dir_ + "/m", "--os", "warp4", "--fixpak", "4", "--fpk", "15"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Level(dir_ + "/m/C/OS2/INSTALL/SYSLEVEL.OS2"),
            "64 4");  // 0x40: Warp 4
  EXPECT_EQ(Level(dir_ + "/m/C/OS2/INSTALL/SYSLEVEL.FPK"), "64 15");
  EXPECT_TRUE(fs::exists(dir_ + "/m/C/OS2/CMD.EXE"));
  EXPECT_TRUE(fs::exists(dir_ + "/m/C/CONFIG.SYS"));
}

struct InitCase {
  std::vector<std::string> options;
  const char* bootDrive;  // folder of the boot drive
  const char* os2Level;   // what the reader gives, "" for no file
  const char* fpkLevel;
  const char* drives;  // drive folders expected
};

TEST_F(MachineToolTest, InitOptions) {
  // Without options, init gives Warp 4 at FixPak 15 and no SYSLEVEL.FPK. "--os none" writes no
  // SYSLEVEL.OS2. A lower-case "--boot d" gives folder D, and "--drives ce" together with boot D
  // gives the three folders CDE.
  const InitCase cases[] = {
      {{}, "C", "64 15", "", "C"},
      {{"--os", "warp3", "--fixpak", "32"}, "C", "48 32", "", "C"},
      {{"--os", "2.x", "--fixpak", "0"}, "C", "32 0", "", "C"},
      {{"--os", "none"}, "C", "", "", "C"},
      {{"--os", "none", "--fpk", "15"}, "C", "", "64 15", "C"},
      {{"--boot", "d", "--drives", "ce", "--fixpak", "9999"}, "D", "64 9999", "", "CDE"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own folder (m0, m1, ...), because init refuses a folder that already
    // holds a machine.
    const std::string dir = dir_ + "/m" + std::to_string(n++);
    std::vector<std::string> args = {"init", dir};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun r = Machine(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string install = dir + "/" + c.bootDrive + "/OS2/INSTALL/";
    EXPECT_TRUE(fs::is_directory(install)) << dir;
    EXPECT_EQ(Level(install + "SYSLEVEL.OS2"), c.os2Level) << dir;
    EXPECT_EQ(Level(install + "SYSLEVEL.FPK"), c.fpkLevel) << dir;
    std::string drives;
    // Every letter from A to Z is checked, so an unexpected extra drive folder also fails the
    // case.
    for (char d = 'A'; d <= 'Z'; ++d) {
      if (fs::is_directory(dir + "/" + d)) drives += d;
    }
    EXPECT_EQ(drives, c.drives) << dir;
  }
}

TEST_F(MachineToolTest, ShowPrintsSettingsDrivesAndLevels) {
  const std::string m = dir_ + "/m";
  ASSERT_EQ(Machine({"init", m, "--fixpak", "4", "--fpk", "15", "--drives", "CD"}).exitCode, 0);
  ASSERT_EQ(Machine({"set", m, "free.d", "14"}).exitCode, 0);
  ASSERT_EQ(Machine({"set", m, "modules.loaded", "qebpmi.dll"}).exitCode, 0);
  ASSERT_EQ(Machine({"set", m, "ftpapi", "no"}).exitCode, 0);
  ASSERT_EQ(Machine({"set", m, "ftpapi.timeout", "5"}).exitCode, 0);
  ProgramRun r = Machine({"show", m});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Keys are padded to sixteen columns. "free.d" comes back as "free.D", the module name is
  // upper-cased, and the timeout gets an " s" suffix.
  for (const char* line : {"boot            C:\n", "ftpapi          no\n", "ftpapi.timeout  5 s\n",
                           "modules.loaded  QEBPMI.DLL\n", "drive D:        14 MiB free (free.D)\n",
                           "SYSLEVEL.OS2    OS/2 Warp 4, FixPak 4\n", "SYSLEVEL.FPK    FixPak 15\n",
                           "CMD.EXE         present\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in:\n" << r.out;
  }
  // C's free space was never set, so only the start of its line is checked.
  EXPECT_NE(r.out.find("drive C:        "), std::string::npos) << r.out;
}

struct BadCase {
  std::vector<std::string> args;  // "@" stands for a fresh folder, "#" for a machine
  const char* message;
};

// Bad input: one clear message, exit 1, and nothing written.
TEST_F(MachineToolTest, BadInputFailsCleanly) {
  const std::string machine = dir_ + "/machine";
  ASSERT_EQ(Machine({"init", machine}).exitCode, 0);
  // The settings are captured before the bad calls so that any change made by them is caught
  // afterwards.
  std::ifstream in(machine + "/machine.ini");
  std::stringstream before;
  before << in.rdbuf();
  const BadCase cases[] = {
      {{"init", "@", "--os", "warp5"}, "warp5"},
      {{"init", "@", "--fixpak", "x"}, "--fixpak"},
      {{"init", "@", "--fixpak"}, "needs a value"},
      {{"init", "@", "--drives", "C1"}, "C1"},
      {{"init", "@", "--boot", "CD"}, "--boot"},
      {{"init", "@", "--colour", "red"}, "unknown option '--colour'"},
      {{"init", "#"}, "machine already"},
      {{"init"}, "needs a folder"},
      {{"set", "@", "boot", "D"}, "does not exist"},
      {{"set", "#", "colour", "red"}, "unknown key 'colour'"},
      {{"set", "#", "free.C", "lots"}, "bad value 'lots' for key 'free.C'"},
      {{"set", "#", "ftpapi.timeout", "0"}, "bad value '0' for key 'ftpapi.timeout'"},
      {{"set", "#", "boot"}, "three arguments"},
      {{"show", "@"}, "does not exist"},
      {{"frobnicate"}, "unknown command"},
  };
  for (const auto& c : cases) {
    const std::string fresh = dir_ + "/fresh";
    std::vector<std::string> args;
    // "@" becomes a folder that must stay absent and "#" becomes the machine made above.
    for (const auto& a : c.args) args.push_back(a == "@" ? fresh : a == "#" ? machine : a);
    ProgramRun r = Machine(args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << " not in: " << r.err;
    // After every case the fresh folder is still absent: a failed init leaves nothing behind, and
    // set and show on a missing folder do not create it.
    EXPECT_FALSE(fs::exists(fresh)) << c.message;
  }
  std::ifstream after(machine + "/machine.ini");
  std::stringstream now;
  now << after.rdbuf();
  EXPECT_EQ(now.str(), before.str());
  // Only the reader, the machine and nothing left over from a failed init.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  // Two entries: reader.py and the machine folder.
  EXPECT_EQ(entries, 2);
}

TEST_F(MachineToolTest, ShowRefusesABadMachineIni) {
  const std::string m = dir_ + "/m";
  ASSERT_EQ(Machine({"init", m}).exitCode, 0);
  // One appended line with a value that does not load makes show fail as a whole, with the key and
  // the value named in the message.
  std::ofstream(m + "/machine.ini", std::ios::app) << "screen = big\n";
  ProgramRun r = Machine({"show", m});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("bad value 'big' for key 'screen'"), std::string::npos) << r.err;
}

}  // namespace
