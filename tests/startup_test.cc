// Start-up of the built installer on throw-away machines: run mode, system level, own executable,
// header, boot drive and free space, with the exact console lines and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/integrity.h"
#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

const char kFinished[] = "Installation finished. Please reboot to activate new driver.\n";

std::string LastLine(const std::string& out) {
  if (out.empty()) return "";
  size_t end = out.size() - (out.back() == '\n' ? 1 : 0);
  size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return out.substr(start, end - start + 1);
}

// One small installer shared by the suite: package 0 with an empty driver table, package 1 with a
// user file and a file under the installation root.
class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string d = dir_->path;
    WriteHostFile(d + "/misc/driver.tab", "; no adapters\r\n");
    WriteHostFile(d + "/misc/readme.txt", "read me\r\n");
    WriteHostFile(d + "/main/USERDIR/readme.txt", "user readme\r\n");
    WriteHostFile(d + "/main/os2/drivers/vorn/graphics.bpd", "driver\r\n");
    installer_ = new std::string(BuildInstaller(d, R"(
product = "Startup Test Product"
version = "1.0"
caption = "Installing the test product"
install_root = 'C:\'
[[package]]
name = "Misc. Files"
folder = "misc"
[[package]]
name = "Main"
folder = "main"
)"));
  }
  static void TearDownTestSuite() {
    delete installer_;
    delete dir_;
  }

  // A fresh machine without PCI services, so the adapter check says the same everywhere.
  std::string Machine(const std::vector<std::string>& initArgs = {}) {
    std::string m = MakeMachine(tmp_.path + "/machine" + std::to_string(count_++), initArgs);
    SetMachineKey(m, "oemhlp", "none");
    return m;
  }

  static TempDir* dir_;
  static std::string* installer_;
  TempDir tmp_;
  int count_ = 0;
};

TempDir* StartupTest::dir_ = nullptr;
std::string* StartupTest::installer_ = nullptr;

// Given systems of each level, we should refuse the old ones with their message and exit 1 before
// anything else happens, and pass the others.
TEST_F(StartupTest, SystemLevel) {
  struct Case {
    std::vector<std::string> initArgs;
    std::string refusal;  // empty: the level passes
  } cases[] = {
      {{"--os", "2.x"}, "OS/2 2.x is not supported!\n"},
      {{"--os", "warp3", "--fixpak", "31"}, "FixPak 32 or later for OS/2 Warp is required!\n"},
      {{"--os", "warp3", "--fixpak", "32"}, ""},
      {{"--os", "warp4", "--fixpak", "0"}, "FixPak 5 or later for OS/2 Warp 4 is required!\n"},
      {{"--os", "warp4", "--fixpak", "4"}, "FixPak 5 or later for OS/2 Warp 4 is required!\n"},
      {{"--os", "warp4", "--fixpak", "0", "--fpk", "15"}, ""},
      {{"--os", "warp4", "--fixpak", "0", "--fpk", "3"},
       "FixPak 5 or later for OS/2 Warp 4 is required!\n"},
      {{"--os", "warp4", "--fixpak", "5"}, ""},
      {{"--os", "warp4", "--fixpak", "15"}, ""},
      {{"--os", "none"}, ""},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const auto& a : c.initArgs) args += a + " ";
    SCOPED_TRACE(args);
    std::string m = Machine(c.initArgs);
    RunResult r = RunInstaller(*installer_, m, {"/U"});
    if (c.refusal.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(LastLine(r.out), kFinished);
      EXPECT_TRUE(HostFileExists(MachineFile(m, "C:\\VORN\\readme.txt")));
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, c.refusal);
      // Nothing is written before the checks have passed.
      EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\OS2\\INSTALL\\QUARIX.LOG")));
      EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\VORN")));
    }
  }
}

// Given little free space on the boot drive, we should need 15 MiB for a new installation and 4 MiB
// over an earlier one (its driver file present).
TEST_F(StartupTest, FreeSpace) {
  struct Case {
    const char* free;
    bool earlierInstallation;
    std::string refusal;
  } cases[] = {
      {"14", false,
       "At least 15 megabytes of free disk space must be available on the boot drive!\n"},
      {"0", false,
       "At least 15 megabytes of free disk space must be available on the boot drive!\n"},
      {"15", false, ""},
      {"14", true, ""},
      {"4", true, ""},
      {"3", true, "At least 4 megabytes of free disk space must be available on the boot drive!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.free) + (c.earlierInstallation ? " MiB, earlier" : " MiB"));
    std::string m = Machine();
    SetMachineKey(m, "free.C", c.free);
    if (c.earlierInstallation) {
      WriteHostFile(MachineFile(m, "C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD"), "old driver");
    }
    RunResult r = RunInstaller(*installer_, m, {"/U"});
    if (c.refusal.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(LastLine(r.out), kFinished);
    } else {
      EXPECT_EQ(r.exitCode, 4);
      EXPECT_EQ(r.out, c.refusal);
    }
  }
}

// Given a system booted from D:, we should check D:'s free space, and install under D: whatever
// drive the header names.
TEST_F(StartupTest, BootDriveD) {
  std::string m = Machine({"--boot", "D", "--drives", "CD"});
  SetMachineKey(m, "free.C", "0");
  SetMachineKey(m, "free.D", "14");
  RunResult r = RunInstaller(*installer_, m, {"/U"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out,
            "At least 15 megabytes of free disk space must be available on the boot drive!\n");

  SetMachineKey(m, "free.D", "500");
  r = RunInstaller(*installer_, m, {"/U"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), kFinished);
  EXPECT_TRUE(HostFileExists(MachineFile(m, "D:\\VORN\\readme.txt")));
  EXPECT_TRUE(HostFileExists(MachineFile(m, "D:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD")));
  EXPECT_TRUE(HostFileExists(MachineFile(m, "D:\\OS2\\INSTALL\\QUARIX.LOG")));
  EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\VORN")));
  EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\OS2\\INSTALL\\QUARIX.LOG")));
}

// Given the run-mode argument in its forms, we should run unattended for "/U" and "/u" in first
// place only, and start the wizard (here: no display, exit 1) otherwise.
TEST_F(StartupTest, RunMode) {
  struct Case {
    std::vector<std::string> args;
    bool unattended;
  } cases[] = {
      {{"/U"}, true}, {{"/u"}, true},           {{"/U", "extra"}, true}, {{"-U"}, false},
      {{"U"}, false}, {{"/Unattended"}, false}, {{"x", "/U"}, false},    {{}, false},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const auto& a : c.args) args += a + " ";
    SCOPED_TRACE(args);
    std::string m = Machine();
    RunResult r = RunInstaller(*installer_, m, c.args);
    if (c.unattended) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(LastLine(r.out), kFinished);
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err, "");  // says that no display is available
      EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\VORN")));
    }
  }
}

// Given a damaged payload without integrity record (one that has a record is refused as damaged
// first: tests/integrity_test.cc), we should stop with the message and exit code of each case.
TEST_F(StartupTest, DamagedPayload) {
  const std::string stub = ReadHostFile(BuildDir() + "/quarix-sfx");
  const std::string good = WithoutIntegrityRecord(ReadHostFile(*installer_));
  ASSERT_EQ(good.compare(0, stub.size(), stub), 0);
  const std::string payload = good.substr(stub.size());
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  const std::string header = "p-v-c-C:\\--------100-275-2-Misc. Files-Main";  // no "~"
  struct Case {
    const char* what;
    std::string file;
    int exitCode;
    std::string lastLine;
  } cases[] = {
      {"stub alone", stub, 2, "Could not find SFX-Installer header in executable.\n"},
      {"header without terminator", stub + "QUARIX-HEADER" + header, 3,
       "Could not load all required installer variables!\n"},
      {"header ends before the package count", stub + "QUARIX-HEADERp-v-c-C:\\~", 3,
       "Could not load all required installer variables!\n"},
      {"header names fewer packages than it declares",
       stub + "QUARIX-HEADERp-v-c-C:\\--------100-275-3-a-b~", 3,
       "Could not load all required installer variables!\n"},
      {"header declares 21 packages",
       stub + "QUARIX-HEADERp-v-c-C:\\--------100-275-21" + std::string(21, '-') + "~", 3,
       "Could not load all required installer variables!\n"},
      {"installRoot of 400 characters",
       stub + "QUARIX-HEADERp-v-c-" + std::string(400, 'r') + "--------100-275-0~", 3,
       "Could not load all required installer variables!\n"},
      {"complete header, no package follows",
       stub + "QUARIX-HEADERp-v-c-C:\\--------100-275-2-a-b~", 2,
       "Could not find ZIP header in executable.\n"},
      {"package 1 marker missing", stub + replaced(payload, "QUARIX-ZIP1", "QUARIX-ZIQ1"), 2,
       "Could not find ZIP header in executable.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string exe = tmp_.path + "/damaged.exe";
    WriteHostFile(exe, c.file);
    fs::permissions(exe, fs::perms::owner_all);
    std::string m = Machine();
    RunResult r = RunInstaller(exe, m, {"/U"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), c.lastLine) << r.out;
    if (c.exitCode == 3 || std::string(c.what) == "stub alone") {
      EXPECT_EQ(r.out, c.lastLine);  // the only output
    }
  }
}

// Given a header made by hand whose fields hold control characters (the packer refuses them), the
// installer should refuse the header as unusable (exit 3) and write nothing at all: no log section
// forged by a line break, no file, no folder.
TEST_F(StartupTest, HeaderWithControlCharactersIsRefused) {
  const std::string good = WithoutIntegrityRecord(ReadHostFile(*installer_));
  struct Case {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"line breaks forging a section in the product name", "Startup Test Product",
       "Forged]\r\n<FileInst>,C:\\CONFIG.SYS\r\n[Forged"},
      {"tab in the caption", "Installing the test product", "Installing\tthe test product"},
      {"NUL in the version", "-1.0-", std::string("-1\0000-", 5)},
      {"escape in the install root", "-C:\\-", "-C:\\\x1b-"},
      {"DEL in a package name", "Misc. Files", "Misc.\x7f Files"},
      {"control character in a number", "-100-", "-10\x01-"},
  };
  // Made by hand without an integrity record, as packers wrote installers before records, and
  // sealed with a record that fits it: the record vouches for the bytes, not for the header.
  for (const bool sealed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sealed ? ", sealed" : ""));
      std::string bytes = good;
      const size_t at = bytes.find(c.from);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, c.from.size(), c.to);
      if (sealed) bytes = WithIntegrityRecord(bytes);
      const std::string exe = tmp_.path + "/control.exe";
      WriteHostFile(exe, bytes);
      fs::permissions(exe, fs::perms::owner_all);
      const std::string m = Machine();
      const MachineSnapshot before = SnapshotMachine(m);
      RunResult r = RunInstaller(exe, m, {"/U"});
      EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
      EXPECT_EQ(r.out, "Could not load all required installer variables!\n");
      EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(m)), "");
    }
  }
}

// Given an installer whose path does not fit the 260-byte path buffer with ".exe", we should refuse
// to open it rather than cut the name.
TEST_F(StartupTest, ProgramPathTooLong) {
  std::string deep = tmp_.path;
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  fs::create_directories(deep);
  const std::string exe = deep + "/setup.exe";
  fs::copy_file(*installer_, exe);
  std::string m = Machine();
  RunResult r = RunInstaller(exe, m, {"/U"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Could not open SFX archive for reading!\n");
}

// Given a system too old and a damaged installer, we should report the level first: the checks run
// in their order.
TEST_F(StartupTest, LevelIsCheckedBeforeTheExecutable) {
  const std::string exe = tmp_.path + "/stub.exe";
  fs::copy_file(BuildDir() + "/quarix-sfx", exe);
  std::string m = Machine({"--os", "2.x"});
  RunResult r = RunInstaller(exe, m, {"/U"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "OS/2 2.x is not supported!\n");
}

// Given wizard mode, we should show the start-up messages as message boxes: without caption (the
// default title) before the header is loaded, with the header's caption after.
TEST_F(StartupTest, WizardModeMessageBoxes) {
  struct Case {
    std::vector<std::string> initArgs;
    const char* free;
    int exitCode;
    std::string box;
  } cases[] = {
      {{"--os", "2.x"}, "500", 1, "msgbox [Error] OS/2 2.x is not supported!"},
      {{},
       "14",
       4,
       "msgbox [Installing the test product] At least 15 megabytes of free disk space must be "
       "available on the boot drive!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    std::string m = Machine(c.initArgs);
    SetMachineKey(m, "free.C", c.free);
    const std::string script = tmp_.path + "/answer.txt";
    const std::string transcript = tmp_.path + "/transcript" + std::to_string(count_) + ".txt";
    WriteHostFile(script, "answer ok\n");
    RunResult r =
        RunInstaller(*installer_, m, {},
                     {{"QUARIX_DISPLAY", "script:" + script}, {"QUARIX_TRANSCRIPT", transcript}});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string lines = ReadHostFile(transcript);
    EXPECT_NE(lines.find(c.box + "\n"), std::string::npos) << lines;
  }
}

// Given the program path without its ".exe" ending, or as a bare name found through PATH (even with
// an unrelated file of that name in the working directory), we should still open the installer
// itself: through the second attempt, or through the running image.
TEST_F(StartupTest, ProgramPathForms) {
  const std::string exe = tmp_.path + "/bin/vorn-setup.exe";
  fs::create_directories(tmp_.path + "/bin");
  fs::copy_file(*installer_, exe);
  WriteHostFile(tmp_.path + "/work/vorn-setup", "not the installer");
  struct Case {
    std::string argv0, cwd;
  } cases[] = {
      {tmp_.path + "/bin/vorn-setup", "/"},
      {"vorn-setup", "/"},
      {"vorn-setup", tmp_.path + "/work"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0 + " in " + c.cwd);
    std::string m = Machine();
    RunResult r = RunProgram(
        {"/bin/bash", "-c", "cd \"$2\" && exec -a \"$0\" \"$1\" /U", c.argv0, exe, c.cwd},
        {{"QUARIX_MACHINE", m}, {"QUARIX_DISPLAY", "none"}});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), kFinished);
  }
}

// Given headers of one and of three packages, unattended mode should select package 1 only: nothing
// at all for one package, and never package 2.
TEST_F(StartupTest, UnattendedSelectsPackageOneOnly) {
  const std::string d = tmp_.path;
  WriteHostFile(d + "/p0/driver.tab", "; none\r\n");
  WriteHostFile(d + "/p1/USERDIR/one.txt", "one");
  WriteHostFile(d + "/p2/USERDIR/two.txt", "two");
  const std::string head = R"(product = "P"
version = "1"
caption = "C"
install_root = 'C:\'
[[package]]
name = "Zero"
folder = "../p0"
)";
  fs::create_directories(d + "/three");
  fs::create_directories(d + "/single");
  const std::string three =
      BuildInstaller(d + "/three", head +
                                       "[[package]]\nname = \"One\"\nfolder = \"../p1\"\n"
                                       "[[package]]\nname = \"Two\"\nfolder = \"../p2\"\n");
  const std::string single = BuildInstaller(d + "/single", head);

  std::string m = Machine();
  RunResult r = RunInstaller(three, m, {"/U"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), kFinished);
  EXPECT_TRUE(HostFileExists(MachineFile(m, "C:\\VORN\\one.txt")));
  EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\VORN\\two.txt")));
  EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\driver.tab")));  // package 0 not installed

  m = Machine();
  r = RunInstaller(single, m, {"/U"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nNo packages selected for installation!\n"), std::string::npos) << r.out;
  EXPECT_EQ(LastLine(r.out), kFinished);
  EXPECT_FALSE(HostFileExists(MachineFile(m, "C:\\VORN")));
}

}  // namespace
}  // namespace quarix::testing
