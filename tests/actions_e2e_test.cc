// The install actions end to end: the demo installer run with "/U" on throw-away machines, checked
// through the PCI message it prints, the desktop objects, CONFIG.SYS and the log.
#include <gtest/gtest.h>

#include <string>

#include "testing/programs.h"

namespace quarix::testing {
namespace {

constexpr char kFinished[] = "Installation finished. Please reboot to activate new driver.\n";
constexpr char kUnsupported[] = "Unsupported PCI display device detected. Marowin VORN Graphics";
constexpr char kNoAdapter[] = "No PCI display device has been detected in your system.";

// A host bridge and one display adapter with the given IDs, I/O and memory decoding on.
std::string Fixture(const char* vendorDevice) {
  return std::string("00:00.0 12378086 02000006 06000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n") +
         "00:02.0 " + vendorDevice + " 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DemoInstall : public ::testing::Test {
 protected:
  void SetUp() override { machine_ = MakeMachine(tmp_.path + "/machine"); }
  void UseFixture(const std::string& text) {
    WriteHostFile(machine_ + "/pci.txt", text);
    SetMachineKey(machine_, "oemhlp", "pci.txt");
  }
  RunResult Install() {
    return RunInstaller(BuildDir() + "/demo/vorn-setup.exe", machine_, {"/U"},
                        {{"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  }
  std::string Desktop() { return MachineDesktop(machine_); }
  TempDir tmp_;
  std::string machine_;
};

struct PciRun {
  const char* name;
  std::string fixture;  // "none": the machine has no OEMHLP$
  const char* message;  // start of the PCI message, or null for none
};

void PrintTo(const PciRun& c, std::ostream* os) { *os << c.name; }

class DemoPciCheck : public DemoInstall, public ::testing::WithParamInterface<PciRun> {};

// Given the machine's PCI bus, the unattended installation should print the PCI message (or none)
// before it installs, and finish either way.
TEST_P(DemoPciCheck, InformsAndInstalls) {
  const PciRun& c = GetParam();
  if (c.fixture == "none") {
    SetMachineKey(machine_, "oemhlp", "none");
  } else {
    UseFixture(c.fixture);
  }
  RunResult r = Install();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string expected = "Installing files...\n" + std::string(kFinished);
  if (c.message != nullptr) {
    EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), expected);
  } else {
    EXPECT_EQ(r.out, expected);
  }
  // The driver table is taken out for the check only.
  EXPECT_FALSE(HostFileExists(MachineFile(machine_, "C:\\driver.tab")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoPciCheck,
                         ::testing::Values(PciRun{"Supported", Fixture("01015a3e"), nullptr},
                                           PciRun{"NotListed", Fixture("002010de"), kUnsupported},
                                           PciRun{"NoOemhlp", "none", kNoAdapter},
                                           PciRun{"NoDisplayAdapter", "# empty bus\n", kNoAdapter}),
                         [](const auto& info) { return std::string(info.param.name); });

// Given a second installation of the same product, CONFIG.SYS and the desktop should hold the
// product's line and objects once, and the second log section should record the line taken out and
// added again.
TEST_F(DemoInstall, SecondInstallationUpdatesInsteadOfDoubling) {
  UseFixture(Fixture("01015a3e"));
  ASSERT_EQ(Install().exitCode, 0);
  const std::string desktopOnce = Desktop();
  RunResult second = Install();
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Desktop(), desktopOnce);
  for (const char* id :
       {"<MAROWIN_DESKTOP>", "<MAROWIN_OPTIONS>", "<MAROWIN_README>", "<MAROWIN_URL_DOWNLOADS>"}) {
    EXPECT_EQ(Count(desktopOnce, std::string(" ") + id + " in"), 1u) << id;
  }
  EXPECT_NE(desktopOnce.find("    WPShadow \"Read Me\" <MAROWIN_README> in <MAROWIN_DESKTOP> setup "
                             "\"SHADOWID=C:\\VORN\\readme.txt;OBJECTID=<MAROWIN_README>;\""),
            std::string::npos)
      << desktopOnce;

  const std::string config = ReadHostFile(MachineFile(machine_, "C:\\CONFIG.SYS"));
  EXPECT_EQ(Count(config, "DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n"), 1u);
  const std::string log = ReadHostFile(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
  EXPECT_EQ(Count(log, "[Marowin VORN Graphics]\r\n"), 2u);
  const std::string secondSection = log.substr(log.rfind("[Marowin VORN Graphics]"));
  EXPECT_NE(secondSection.find("<CFRemLine>,C:\\CONFIG.SYS,DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n"
                               "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\OS2\\QEBHELP.SYS /Q\r\n"),
            std::string::npos)
      << secondSection;
  EXPECT_EQ(Count(secondSection, "<WPSProgramAdd>,"), 3u);
}

}  // namespace
}  // namespace quarix::testing
