// The install run in wizard mode: on a thread of its own, talking to the progress page only through
// synchronous messages.
#include "wizard/wizard_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "actions/install_run.h"
#include "core/install_context.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"
#include "wizard/window_messages.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;

struct PageRecord {
  std::vector<uint32_t> progress;  // filesDone at each kProgressMessage
  std::string statusAtFirstProgress;
  InstallPhase phaseAtRunDone = InstallPhase::kNotStarted;  // never what the test expects
  bool runReturnedAtDone = true;  // whether RunInstall had returned when kRunDoneMessage came
  std::thread::id progressThread;
  const InstallState* state = nullptr;  // the run's
};
PageRecord* g_record = nullptr;
std::atomic<bool> g_runReturned{false};

pm::MRESULT PageProc(pm::HWND window, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == kProgressMessage) {
    if (g_record->progress.empty()) {
      char text[128] = {};
      pm::WinQueryDlgItemText(window, kStatusText, sizeof text, text);
      g_record->statusAtFirstProgress = text;
    }
    g_record->progress.push_back(g_record->state->filesDone);
    g_record->progressThread = std::this_thread::get_id();
    return 0;
  }
  if (msg == kRunDoneMessage) {
    g_record->phaseAtRunDone = g_record->state->installPhase;
    g_record->runReturnedAtDone = g_runReturned;
    pm::WinPostMsg(window, pm::WM_QUIT, 0, 0);
    return 0;
  }
  return pm::WinDefWindowProc(window, msg, mp1, mp2);
}

// Given a wizard run of one package with three entries, the page should get one progress message
// per entry on its own thread, see the abort hint, and end with the run's phase.
TEST(RunInstallWizardTest, ReportsProgressAndEndToThePage) {
  InstallerMachine machine(
      {{MakeZip({{"readme.txt", "r"}}), 1},
       {MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/sub/", ""}, {"USERDIR/sub/b.txt", "b"}}), 3}});
  InstallState& s = machine.state();
  s.unattended = false;
  WizardUi wizard(machine.ctx());
  quarix::testing::ScopedUi scope(machine.ctx(), &wizard);
  s.header.productName = "Test Product";
  s.header.version = "1.0";
  s.header.packageCount = 2;
  s.packageSelected[1] = true;
  s.runSetup = false;

  PageRecord record;
  record.state = &s;
  g_record = &record;
  const pm::HAB hab = pm::WinInitialize(0);
  const pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(pm::WinRegisterClass(hab, "QuarixTestPage", PageProc, 0, 0));
  const pm::HWND page =
      pm::WinCreateWindow(pm::HWND_OBJECT, "QuarixTestPage", "", 0, 0, 0, 100, 100, pm::NULLHANDLE,
                          pm::NULLHANDLE, 330, nullptr, nullptr);
  ASSERT_NE(page, pm::NULLHANDLE);
  ASSERT_NE(pm::WinCreateWindow(page, pm::WC_STATIC, "", 0, 0, 0, 50, 10, page, pm::NULLHANDLE,
                                kStatusText, nullptr, nullptr),
            pm::NULLHANDLE);
  s.wizardWindow = page;

  ::testing::internal::CaptureStdout();
  std::thread run([&machine] {
    static_cast<void>(RunInstall(machine.ctx()));
    g_runReturned = true;
  });
  pm::QMSG msg;
  while (pm::WinGetMsg(hab, &msg, pm::NULLHANDLE, 0, 0)) pm::WinDispatchMsg(hab, &msg);
  run.join();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "");  // nothing on the console

  EXPECT_EQ(record.progress, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(record.progressThread, std::this_thread::get_id());
  EXPECT_EQ(record.statusAtFirstProgress, "Press \"Exit Installation\" to Abort.");
  EXPECT_EQ(record.phaseAtRunDone, InstallPhase::kFinished);
  EXPECT_FALSE(record.runReturnedAtDone);  // the run waits until the page has handled it
  EXPECT_EQ(quarix::testing::ReadHostFile(machine.HostOf("C:\\VORN\\sub\\b.txt")), "b");

  pm::WinDestroyWindow(page);
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
  g_record = nullptr;
}

}  // namespace
}  // namespace quarix
