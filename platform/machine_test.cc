/*
 * Tests for parsing machine.ini, creating and loading machines, editing one key, and writing and
 * reading the level file. Parse cases pair ini text with the expected result and a fragment that
 * the error must contain, so a message naming the wrong key or value fails. Tests that change
 * XDG_DATA_HOME or QUARIX_MACHINE save the old values and put them back, because the environment
 * is shared by the whole test process. InitTest gives each test a scratch folder and checks that
 * nothing but the machine folder is left in it.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/syslevel.h"
#include "testing/machine.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// One parse case; message is only checked when ok is false, and only as a substring of the error.
struct IniCase {
  const char* text;
  bool ok;
  const char* message;  // part of the message: names the key or the value
};

TEST(MachineIniTest, KeysAndErrors) {
  // The cases pin the accepted forms: drive letters in either case ('d', 'free.c'), a timeout from
  // 1 to 3600 inclusive, no unit suffixes, an empty value refused for each key tried, and a line
  // without '=' reported by its line number.
  const IniCase cases[] = {
      {"", true, ""},
      {"# comment\n; comment\n\n  boot=d  \r\n", true, ""},
      {"boot = C\nfree.c = 14\nfree.D=0\nmodules.loaded = qebpmi.dll, OTHER\nftpapi = no\n"
       "update.server = 127.0.0.1:2121\noemhlp = none\ndos = no\nscreen = 800x600\n",
       true, ""},
      {"colour = red\n", false, "unknown key 'colour'"},
      {"boot = C\nfree = 14\n", false, "unknown key 'free'"},
      {"free.1 = 14\n", false, "unknown key 'free.1'"},
      {"boot = CD\n", false, "bad value 'CD' for key 'boot'"},
      {"boot = 3\n", false, "for key 'boot'"},
      {"free.C = 14MB\n", false, "bad value '14MB' for key 'free.C'"},
      {"free.C = -1\n", false, "for key 'free.C'"},
      {"free.C = 99999999999\n", false, "for key 'free.C'"},
      {"ftpapi = maybe\n", false, "bad value 'maybe' for key 'ftpapi'"},
      {"dos = 1\n", false, "for key 'dos'"},
      {"screen = 1024\n", false, "bad value '1024' for key 'screen'"},
      {"screen = 0x768\n", false, "for key 'screen'"},
      {"ftpapi.timeout = 1\nftpapi.timeout = 3600\n", true, ""},
      {"ftpapi.timeout = 0\n", false, "bad value '0' for key 'ftpapi.timeout'"},
      {"ftpapi.timeout = 3601\n", false, "for key 'ftpapi.timeout'"},
      {"ftpapi.timeout = 5s\n", false, "for key 'ftpapi.timeout'"},
      {"ftpapi.timeout =\n", false, "for key 'ftpapi.timeout'"},
      {"update.server = host:99999\n", false, "for key 'update.server'"},
      {"update.server = a/b\n", false, "for key 'update.server'"},
      {"update.server =\n", false, "for key 'update.server'"},
      {"oemhlp =\n", false, "for key 'oemhlp'"},
      {"just text\n", false, "line 1"},
  };
  for (const auto& c : cases) {
    MachineSettings settings;
    std::string error;
    // The ini text is printed on failure so the failing case can be found among the many.
    EXPECT_EQ(ParseMachineIni(c.text, &settings, &error), c.ok) << c.text;
    if (!c.ok) {
      // Only a fragment is matched, so wording around the key or value may change without breaking
      // the test.
      EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(MachineIniTest, ValuesAreRead) {
  MachineSettings s;
  std::string error;
  // The values are written in odd forms on purpose: lowercase boot, an empty module entry between
  // commas and "NO" in capitals.
  ASSERT_TRUE(
      ParseMachineIni("boot = d\nfree.c = 14\nmodules.loaded = qebpmi.dll, ,Other\nftpapi = NO\n"
                      "update.server = 127.0.0.1:2121\noemhlp = /tmp/pci.txt\ndos = no\n"
                      "screen = 800x600\nftpapi.timeout = 7\n",
                      &s, &error))
      << error;
  EXPECT_EQ(s.boot, 'D');
  EXPECT_EQ(s.freeMegabytes.at('C'), 14u);
  // Module names come back uppercased and the empty entry is dropped.
  EXPECT_EQ(s.modulesLoaded, (std::vector<std::string>{"QEBPMI.DLL", "OTHER"}));
  EXPECT_FALSE(s.ftpapi);
  EXPECT_EQ(s.updateServer, "127.0.0.1:2121");
  EXPECT_EQ(s.ftpTimeoutSeconds, 7);
  // The default is 60, so the 7 read above must come from the file.
  EXPECT_EQ(MachineSettings{}.ftpTimeoutSeconds, 60);
  EXPECT_EQ(s.oemhlp, "/tmp/pci.txt");
  EXPECT_FALSE(s.dos);
  EXPECT_EQ(s.screenWidth, 800);
  EXPECT_EQ(s.screenHeight, 600);
}

// A machine with a bad machine.ini, or a folder that is none, cannot be loaded; the message names
// the key or the folder (programs print it and end with exit code 1).
TEST(MachineLoadTest, BadMachineIniOrFolderIsRefusedWithItsName) {
  quarix::testing::TempDir scratch;
  const std::string dir = scratch.path + "/bad";
  std::string error;
  // The folder is first made a valid machine, so the only fault is the ini written next.
  ASSERT_TRUE(InitMachine(dir, MachineInitOptions{}, &error)) << error;
  // A valid key comes first, so the error must come from the second line.
  std::ofstream(dir + "/machine.ini") << "boot = C\ncolour = red\n";
  Machine machine;
  EXPECT_FALSE(LoadMachine(dir, &machine, &error));
  EXPECT_NE(error.find("machine.ini: unknown key 'colour'"), std::string::npos) << error;
  // A path that was never created must fail with its own message.
  EXPECT_FALSE(LoadMachine(scratch.path + "/none", &machine, &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

// Without QUARIX_MACHINE the default machine is used, created on first use as a Warp 4 FixPak 15
// system booted from C: under XDG_DATA_HOME.
TEST(MachineLoadTest, DefaultMachineCreatedOnFirstUse) {
  quarix::testing::TempDir scratch;
  const std::string data = scratch.path + "/data";
  const char* oldMachine = std::getenv("QUARIX_MACHINE");
  const std::string savedMachine = oldMachine ? oldMachine : "";
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string savedData = oldData ? oldData : "";
  unsetenv("QUARIX_MACHINE");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Machine machine;
  std::string error;
  const bool loaded = LoadMachineFromEnvironment(&machine, &error);
  // The environment is restored before the ASSERT below, which would otherwise return early and
  // leave it changed for later tests.
  if (oldMachine) setenv("QUARIX_MACHINE", savedMachine.c_str(), 1);
  if (oldData) {
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  ASSERT_TRUE(loaded) << error;
  // With QUARIX_MACHINE unset, the machine goes under XDG_DATA_HOME/quarix/machine.
  EXPECT_EQ(machine.root, data + "/quarix/machine");
  EXPECT_EQ(machine.settings.boot, 'C');
  EXPECT_FALSE(machine.DriveFolder('C').empty());
  std::ifstream level(machine.root + "/C/OS2/INSTALL/SYSLEVEL.OS2", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(level)), {});
  uint8_t version = 0;
  int fixpak = 0;
  // The level file written on first use must read back as the version byte and FixPak 15.
  ASSERT_TRUE(ReadSysLevelFile(bytes, &version, &fixpak));
  EXPECT_EQ(version, 0x40);
  EXPECT_EQ(fixpak, 15);
}

TEST(MachinePathTest, DefaultMachinePathFollowsXdg) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  std::string saved = oldData ? oldData : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(DefaultMachinePath(), "/x/data/quarix/machine");
  unsetenv("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset, the path falls back to HOME/.local/share.
  EXPECT_EQ(DefaultMachinePath(),
            std::string(std::getenv("HOME")) + "/.local/share/quarix/machine");
  if (oldData) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

class InitTest : public ::testing::Test {
 protected:
  // Builds a path inside this test's scratch folder.
  std::string Dir(const std::string& name) { return scratch_.path + "/" + name; }
  // Names in the scratch folder, to see that nothing was left behind.
  std::set<std::string> Leftovers() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch_.path)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
  quarix::testing::TempDir scratch_;
};

TEST_F(InitTest, CreatesDrivesLevelFilesConfigAndMarker) {
  MachineInitOptions options;
  options.boot = 'd';
  options.os = "warp3";
  options.fixpak = 32;
  // Boot drive 'd' is not in "ce", yet the machine has C, D and E, so the boot drive is added and
  // letters are uppercased and sorted.
  options.drives = "ce";
  std::string error;
  ASSERT_TRUE(InitMachine(Dir("m"), options, &error)) << error;
  for (const char* name : {"m/C", "m/D", "m/E", "m/D/OS2/INSTALL", "m/D/OS2/CMD.EXE",
                           "m/D/CONFIG.SYS", "m/D/OS2/INSTALL/SYSLEVEL.OS2"}) {
    EXPECT_TRUE(std::filesystem::exists(Dir(name))) << name;
  }
  // Only SYSLEVEL.OS2 is expected; no SYSLEVEL.FPK is written with fpk left at its default.
  EXPECT_FALSE(std::filesystem::exists(Dir("m/D/OS2/INSTALL/SYSLEVEL.FPK")));
  Machine machine;
  ASSERT_TRUE(LoadMachine(Dir("m"), &machine, &error)) << error;
  EXPECT_EQ(machine.settings.boot, 'D');
  EXPECT_EQ(machine.Drives(), (std::vector<char>{'C', 'D', 'E'}));
  std::ifstream config(Dir("m/D/CONFIG.SYS"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(config)), {});
  // COMSPEC points at the boot drive and the line ends in CRLF.
  EXPECT_NE(text.find("SET COMSPEC=D:\\OS2\\CMD.EXE\r\n"), std::string::npos);
  EXPECT_EQ(Leftovers(), (std::set<std::string>{"m"}));
}

TEST_F(InitTest, NoneWritesNoLevelFile) {
  MachineInitOptions options;
  options.os = "none";
  std::string error;
  ASSERT_TRUE(InitMachine(Dir("m"), options, &error)) << error;
  // With os "none" the INSTALL folder is still made, but no level file is written.
  EXPECT_FALSE(std::filesystem::exists(Dir("m/C/OS2/INSTALL/SYSLEVEL.OS2")));
  EXPECT_TRUE(std::filesystem::is_directory(Dir("m/C/OS2/INSTALL")));
}

TEST_F(InitTest, PopulatesAnEmptyFolderAndRefusesAMachine) {
  std::filesystem::create_directory(Dir("m"));
  std::string error;
  ASSERT_TRUE(InitMachine(Dir("m"), MachineInitOptions{}, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(Dir("m/machine.ini")));
  // A second init of the same folder is refused, because machine.ini now exists there.
  EXPECT_FALSE(InitMachine(Dir("m"), MachineInitOptions{}, &error));
  EXPECT_NE(error.find("machine.ini"), std::string::npos) << error;
  EXPECT_EQ(Leftovers(), (std::set<std::string>{"m"}));
}

TEST_F(InitTest, BadOptionsWriteNothing) {
  struct Bad {
    MachineInitOptions options;
    const char* message;
  };
  // Builds default options with one field changed, so each case has a single fault.
  auto with = [](auto change) {
    MachineInitOptions o;
    change(o);
    return o;
  };
  // Each case's message must contain the bad value or the option's name.
  const Bad cases[] = {
      {with([](auto& o) { o.os = "warp5"; }), "warp5"},
      {with([](auto& o) { o.boot = '1'; }), "boot"},
      {with([](auto& o) { o.fixpak = 10000; }), "10000"},
      {with([](auto& o) { o.fpk = -1; }), "-1"},
      {with([](auto& o) { o.drives = "C1"; }), "C1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InitMachine(Dir("m"), c.options, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(InitMachine(Dir("missing/m"), MachineInitOptions{}, &error));
  // No bad option and no missing parent folder may leave anything in the scratch folder.
  EXPECT_EQ(Leftovers(), (std::set<std::string>{}));
}

TEST_F(InitTest, SetReplacesOneKeyAndKeepsTheRest) {
  std::string error;
  ASSERT_TRUE(InitMachine(Dir("m"), MachineInitOptions{}, &error)) << error;
  ASSERT_TRUE(SetMachineKey(Dir("m"), "free.c", "14", &error)) << error;
  // Key names match in any case, so FREE.C replaces the free.c line rather than adding a second
  // one.
  ASSERT_TRUE(SetMachineKey(Dir("m"), "FREE.C", "20", &error)) << error;
  ASSERT_TRUE(SetMachineKey(Dir("m"), "ftpapi", "no", &error)) << error;
  EXPECT_FALSE(SetMachineKey(Dir("m"), "colour", "red", &error));
  EXPECT_NE(error.find("unknown key 'colour'"), std::string::npos) << error;
  EXPECT_FALSE(SetMachineKey(Dir("m"), "boot", "CD", &error));
  // A value with a newline is refused, so it cannot add a line that sets another key.
  EXPECT_FALSE(SetMachineKey(Dir("m"), "oemhlp", "a\nboot = Q", &error));
  EXPECT_FALSE(SetMachineKey(Dir("missing"), "boot", "C", &error));
  Machine machine;
  ASSERT_TRUE(LoadMachine(Dir("m"), &machine, &error)) << error;
  EXPECT_EQ(machine.settings.freeMegabytes.at('C'), 20u);
  EXPECT_FALSE(machine.settings.ftpapi);
  // The refused sets above left boot as it was.
  EXPECT_EQ(machine.settings.boot, 'C');
  std::ifstream ini(Dir("m/machine.ini"));
  std::string text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_EQ(text.find("free.C = 14"), std::string::npos) << text;
  EXPECT_NE(text.find("# "), std::string::npos) << text;  // the comment stays
}

TEST(SysLevelTest, RoundTripThroughTheStoredPosition) {
  for (auto [version, fixpak] :
       {std::pair<uint8_t, int>{0x20, 0}, {0x30, 32}, {0x40, 15}, {0x40, 9999}}) {
    std::string bytes = MakeSysLevelFile(version, fixpak);
    uint32_t position = 0;
    // The four bytes from offset 33 are read little-endian: position = b36<<24 | b35<<16 | b34<<8
    // | b33.
    for (int i = 3; i >= 0; --i) position = (position << 8) | uint8_t(bytes[33 + i]);
    ASSERT_GE(bytes.size(), position + 128);
    // The data must not follow the pointer directly, so a reader that ignores the stored position
    // fails.
    EXPECT_NE(position, 37u);  // a reader must follow the stored position
    // The version byte sits 3 bytes into the block the position points at.
    EXPECT_EQ(uint8_t(bytes[position + 3]), version);
    uint8_t readVersion = 0;
    int readFixpak = -1;
    ASSERT_TRUE(ReadSysLevelFile(bytes, &readVersion, &readFixpak));
    EXPECT_EQ(readVersion, version);
    EXPECT_EQ(readFixpak, fixpak);
  }
}

}  // namespace
}  // namespace platform
