// The installed tree: `cmake --install` into a prefix of its own, then the demo installer packed
// by the installed quarix-pack (with the stub it finds by itself) and run unattended on a machine
// made by the installed quarix-machine, with the installed quarix-cmd on PATH as the only command
// processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/host_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

#ifndef QUARIX_INSTALLED_PKGLIBDIR
#error "the build names the installed stub's folder (tests/CMakeLists.txt)"
#endif

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

// Given the build installed into a fresh prefix, the tools, the stub and the display module should
// stand where the installed programs look for them, and the demo packed and installed with the
// installed programs only should install every file of its main package and end with exit code 0.
TEST(InstalledTreeTest, BuildsAndRunsAnInstallerFromTheInstalledTree) {
  TempDir tmp;
  const std::string prefix = tmp.path + "/prefix";
  RunResult install =
      RunProgram({"/usr/bin/env", "cmake", "--install", BuildDir(), "--prefix", prefix});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

  const std::string bin = prefix + "/bin";
  const std::string pkglib = prefix + "/" + QUARIX_INSTALLED_PKGLIBDIR;
  for (const std::string& program :
       {bin + "/quarix-pack", bin + "/quarix-machine", bin + "/quarix-cmd",
        bin + "/quarix-uninstall", pkglib + "/quarix-sfx"}) {
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program << " is not an installed program";
  }
  EXPECT_TRUE(HostFileExists(pkglib + "/quarix-sfx.debug"));
  // The stub ships unchanged: an installer is this file and a payload.
  EXPECT_EQ(ReadHostFile(pkglib + "/quarix-sfx"), ReadHostFile(BuildDir() + "/quarix-sfx"));
  if (HostFileExists(BuildDir() + "/quarix-x11.so")) {
    EXPECT_TRUE(HostFileExists(pkglib + "/quarix-x11.so"));
  }

  // Only the installed tree: no build folder on PATH, no command processor named by QUARIX_CMD.
  const std::map<std::string, std::string> env = {{"PATH", bin + ":/usr/bin:/bin"},
                                                  {"QUARIX_CMD", ""}};
  const std::string installer = tmp.path + "/out/vorn-setup.exe";
  fs::create_directories(tmp.path + "/out");
  RunResult pack = RunProgram(
      {bin + "/quarix-pack", "build", SourceDir() + "/demo/vorn.toml", "-o", installer}, env);
  ASSERT_EQ(pack.exitCode, 0) << pack.err;

  const std::string machine = tmp.path + "/machine";
  RunResult init = RunProgram({bin + "/quarix-machine", "init", machine, "--os", "warp4",
                               "--fixpak", "15", "--drives", "CD"},
                              env);
  ASSERT_EQ(init.exitCode, 0) << init.err;
  RunResult noPci = RunProgram({bin + "/quarix-machine", "set", machine, "oemhlp", "none"}, env);
  ASSERT_EQ(noPci.exitCode, 0) << noPci.err;

  std::map<std::string, std::string> runEnv = env;
  runEnv["QUARIX_MACHINE"] = machine;
  runEnv["QUARIX_DISPLAY"] = "none";
  RunResult run = RunProgram({installer, "/U"}, runEnv);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Installation finished. Please reboot to activate new driver.\n"),
            std::string::npos)
      << run.out;

  // Every file of the main package, at its place: USERDIR/ in the default user directory, the
  // rest from the root of the boot drive.
  const fs::path package = SourceDir() + "/demo/vorn/main";
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(package)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), package).string();
    std::string os2 =
        relative.rfind("USERDIR/", 0) == 0 ? "C:\\VORN\\" + relative.substr(8) : "C:\\" + relative;
    for (char& c : os2) {
      if (c == '/') c = '\\';
    }
    const std::string installed = MachineFile(machine, os2);
    ASSERT_TRUE(HostFileExists(installed)) << os2;
    EXPECT_EQ(ReadHostFile(installed), ReadHostFile(entry.path().string())) << os2;
    ++files;
  }
  EXPECT_GT(files, 0);
  // The setup command file ran in the installed quarix-cmd: it copies the helper driver.
  EXPECT_TRUE(HostFileExists(MachineFile(machine, "C:\\OS2\\QEBHELP.SYS")));
  EXPECT_TRUE(HostFileExists(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG")));
}

}  // namespace
}  // namespace quarix::testing
