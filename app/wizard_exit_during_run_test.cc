// Exit while the install run works, through the script display: once inside its package the run
// shows a message box and then waits until the abort has been requested; the script presses Exit
// only after answering that box, so the click comes while the run is inside its package, however
// fast or slow the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "core/install_context.h"
#include "display/script.h"
#include "display/script_display.h"
#include "display/transcript.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "resources/resources.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/machine_snapshot.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"
#include "testing/wait.h"
#include "testing/window_system.h"
#include "testing/zip.h"
#include "wizard/wizard_dlg_proc.h"
#include "wizard/wizard_ui.h"
#include "wizard/worker_thread.h"

namespace quarix {
namespace {

using quarix::testing::MakeZip;

// The wizard's user side whose run, once its package has started, says so in a message box, then
// waits until Exit has turned installPhase to 2 (at most ten seconds), and then extracts as usual.
class WaitForExitUi : public WizardUi {
 public:
  explicit WaitForExitUi(InstallContext& ctx) : WizardUi(ctx), state_(ctx.state) {}
  void PackageStarted() override {
    WizardUi::PackageStarted();
    // Read before the box: once it is answered, Exit may come at any moment, as a quick user's.
    phaseInsidePackage_ = state_.installPhase;
    ShowText("The run is inside its package.", MessageStyle::kInformation);
    quarix::testing::WaitFor([this] { return state_.installPhase == InstallPhase::kAborted; });
  }
  const InstallState& state_;
  InstallPhase phaseInsidePackage_ = InstallPhase::kNotStarted;  // never what the test expects
};

// Given the script pressing Exit on the progress page while the run works, the page should stay
// and the run go on to its end: the abort is reported, the clean-up question answered Yes deletes
// the copied files and puts back the user's file that the run replaced, leaving the drives as
// they were, and the finish page follows, saying that the run was cancelled.
TEST(WizardScriptTest, ExitDuringTheRunOnlyRequestsTheAbort) {
  pm::testing::UseTestMachine();
  quarix::testing::InstallerMachine machine(
      {{MakeZip({{"license.txt", "terms"}, {"driver.tab", "0 5A3E:0101 X ; VORN\r\n"}}), 2},
       {MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}}), 2}},
      {.ini = "oemhlp = pci.txt\nftpapi = no\n"});
  machine.Write("pci.txt", "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  // A file of the user's that the run replaces: the clean-up must put it back as it was.
  machine.Write("C/VORN/a.txt", "the user's a");
  std::filesystem::last_write_time(
      machine.Host("C/VORN/a.txt"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
  const quarix::testing::MachineSnapshot before = quarix::testing::SnapshotMachine(machine.root());
  InstallState& s = machine.state();
  s.unattended = false;
  s.header = {.productName = "Test Product",
              .version = "1.0",
              .caption = "Installing Test Product",
              .installRoot = "C:\\",
              .pictureWidth = 100,
              .pictureHeight = 275,
              .packageCount = 2,
              .loaded = true};
  s.runSetup = false;
  s.logFile.Close();  // the run opens the machine's log
  WaitForExitUi ui(machine.ctx());
  quarix::testing::ScopedUi scope(machine.ctx(), &ui);
  RegisterInstallerResources();

  quarix::testing::TempDir dir;
  const std::string transcriptPath = dir.path + "/transcript";
  quarix_display::Transcript transcript;
  std::string error;
  ASSERT_TRUE(transcript.Open(transcriptPath, &error)) << error;
  pm::AddObserver(&transcript);
  std::vector<quarix_display::ScriptLine> lines;
  ASSERT_TRUE(quarix_display::ParseScript(
      "expect 330\nclick 371\nexpect 331\ncheck 361 1\nclick 371\nexpect 336\nclick 371\n"
      "expect 339\nclick 371\nanswer ok\nexpect 340\nclick 258\n"
      "answer ok\nanswer yes\nexpect 341\nclick 371\n",
      &lines, &error))
      << error;
  quarix_display::ScriptDisplay::Options options;
  options.timeout = std::chrono::seconds(10);
  options.transcript = &transcript;
  std::string failure;
  options.fail = [&failure](const std::string& message) {
    failure = message;
    for (int i = 0; i < 50 && !pm::VisibleTopLevelWindows().empty(); ++i) {
      for (pm::HWND w : pm::VisibleTopLevelWindows()) pm::WinDismissDlg(w, 1);
    }
  };
  quarix_display::ScriptDisplay display(std::move(lines), options);
  pm::testing::ThreadQueue queue;
  display.Start();
  Wizard wizard(machine.ctx());
  EXPECT_EQ(RunWizardPages(wizard), ExitCode::kFailed);  // the run was started and did not finish
  EXPECT_TRUE(display.WaitUntilDone());
  display.Stop();
  pm::RemoveObserver(&transcript);
  EXPECT_TRUE(WaitForWorkers(std::chrono::seconds(10)));
  EXPECT_EQ(failure, "");

  EXPECT_EQ(ui.phaseInsidePackage_, InstallPhase::kInstalling);
  const std::string text = quarix::testing::ReadHostFile(transcriptPath);
  // Exit changed nothing visible: the extraction went on (the slider moved after it), the abort
  // was reported at the run's end, and the progress page stayed until then.
  const size_t exit = text.find("script click 258\n");
  const size_t moved = text.find("arm 369 ", exit);
  const size_t reported = text.find("User aborted installation!", moved);
  ASSERT_NE(exit, std::string::npos) << text;
  EXPECT_NE(moved, std::string::npos) << text;
  EXPECT_NE(reported, std::string::npos) << text;
  EXPECT_EQ(text.find("dismiss 340 1"), std::string::npos);
  EXPECT_NE(text.find("dismiss 340 0"), std::string::npos);
  const std::string log =
      quarix::testing::ReadHostFile(machine.HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG"));
  EXPECT_NE(log.find("<FileInst>,C:\\VORN\\b.txt\r\n<Removed>\r\n<End>\r\n"), std::string::npos)
      << log;
  // The drives are as they were: b.txt deleted, a.txt back with its bytes and date.
  EXPECT_EQ(quarix::testing::SnapshotDifferences(
                before, quarix::testing::SnapshotMachine(machine.root()),
                {"C/OS2/INSTALL/QUARIX.LOG", "C/CONFIG.QEB", "semaphores", "transcript"}, true),
            "");
  EXPECT_EQ(machine.Read("C/VORN/a.txt"), "the user's a");
  // The finish page tells a cancelled run, although its abort was reported like an error.
  EXPECT_NE(text.find("text 356 The installation of Marowin VORN Graphics was cancelled. The files "
                      "it had already copied have been removed.\n",
                      text.find("script answer yes\n")),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace quarix
