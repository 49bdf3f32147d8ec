// Unattended installation on a system without X11: the installer stub links no X11 or FLTK library,
// and with those libraries hidden the demo installer still installs with "/U" (only the x11 display
// needs them, and only wizard mode loads it).
#include <gtest/gtest.h>

#include <string>

#include "testing/programs.h"

namespace quarix::testing {
namespace {

// Libraries of the x11 display that an unattended run must not need.
constexpr const char* kDisplayLibraries[] = {"libX11",  "libxcb",        "libXft",
                                             "libfltk", "libfontconfig", "libXrender"};

TEST(UnattendedWithoutX11Test, TheStubLinksNoDisplayLibrary) {
  RunResult stub = RunProgram({"/usr/bin/ldd", BuildDir() + "/quarix-sfx"});
  ASSERT_EQ(stub.exitCode, 0) << stub.err;
  for (const char* lib : kDisplayLibraries)
    EXPECT_EQ(stub.out.find(lib), std::string::npos) << lib << " in\n" << stub.out;
  // The check sees them where they are: in the display's module.
  RunResult module = RunProgram({"/usr/bin/ldd", BuildDir() + "/quarix-x11.so"});
  ASSERT_EQ(module.exitCode, 0) << module.err;
  EXPECT_NE(module.out.find("libfltk"), std::string::npos) << module.out;
  EXPECT_NE(module.out.find("libX11"), std::string::npos) << module.out;
}

// Given a private mount namespace in which every X11 and FLTK library file reads as empty, the
// wizard mode should fail to load its display (which shows that the libraries are gone) and the
// unattended installation should still finish.
TEST(UnattendedWithoutX11Test, InstallsWithTheLibrariesHidden) {
  RunResult probe =
      RunProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/true"});
  if (probe.exitCode != 0) GTEST_SKIP() << "no private mount namespace here: " << probe.err;
  TempDir tmp;
  std::string machine = MakeMachine(tmp.path + "/machine");
  std::string installer = BuildDir() + "/demo/vorn-setup.exe";
  const std::string script = R"(
set -e
hidden=0
for f in /usr/lib/*-linux-gnu/libX*.so* /usr/lib/*-linux-gnu/libxcb*.so* \
         /usr/lib/*-linux-gnu/libfltk*.so* /usr/lib/*-linux-gnu/libfontconfig*.so*; do
  if [ -f "$f" ] && [ ! -L "$f" ]; then
    mount --bind /dev/null "$f"
    hidden=$((hidden + 1))
  fi
done
echo "hidden $hidden"
set +e
QUARIX_DISPLAY=x11 DISPLAY=:87 "$1" 2>&1
echo "wizard exit $?"
"$1" /U
echo "unattended exit $?"
)";
  RunResult r = RunProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh",
                            "-c", script, "sh", installer},
                           {{"QUARIX_MACHINE", machine},
                            {"QUARIX_DISPLAY", "none"},
                            {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("hidden 0\n"), std::string::npos) << r.out;
  // The module needs libfltk, which now reads as an empty file.
  size_t refused = r.out.find("the x11 display cannot be loaded (");
  EXPECT_NE(refused, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("libfltk.so", refused), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wizard exit 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Installation finished. Please reboot to activate new driver.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("unattended exit 0\n"), std::string::npos) << r.out;
  EXPECT_TRUE(HostFileExists(MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.LOG")));
}

}  // namespace
}  // namespace quarix::testing
