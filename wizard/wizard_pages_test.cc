// The wizard's pages in this process: RunWizardPages on the test's thread, a user thread acting on
// the pages, and an install run that the test can hold inside its extraction. These are the cases
// that depend on when something happens: Exit while the run works, the viewer closing meanwhile,
// an update check that ends before its waiting page opens, and runs that cannot go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "core/install_context.h"
#include "core/install_lock.h"
#include "platform/env.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "resources/resources.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"
#include "testing/wait.h"
#include "testing/window_system.h"
#include "testing/zip.h"
#include "wizard/window_messages.h"
#include "wizard/wizard_dlg_proc.h"
#include "wizard/wizard_ui.h"
#include "wizard/worker_thread.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::Package;
using quarix::testing::WaitFor;

constexpr auto kTimeout = std::chrono::seconds(10);
const quarix::testing::ZipEntry kDriverTable{"driver.tab", "0 5A3E:0101 VORNGR01 ; VORN 3D\r\n"};

// The wizard's user side, but messages are recorded instead of shown (the wizard's own question is
// still a message box), and the run can be held when its package starts.
class TestUi : public WizardUi {
 public:
  using WizardUi::WizardUi;
  int ShowText(const std::string& text, MessageStyle style) override {
    std::lock_guard<std::mutex> lock(mu_);
    messages_.push_back(text);
    return static_cast<int>(pm::MBID_OK);
  }
  void PackageStarted() override {
    WizardUi::PackageStarted();
    Hold(kAtPackage);
  }
  void RunDone() override {
    Hold(kAtEnd);
    WizardUi::RunDone();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    messages_.clear();
    holdRun_ = false;
    held_ = false;
  }
  enum Where { kAtPackage, kAtEnd };
  // Holds the run when it reaches `where`: its package's start, or its end (after the setup
  // command, before kRunDoneMessage).
  void HoldRun(Where where = kAtPackage) {
    std::lock_guard<std::mutex> lock(mu_);
    holdRun_ = true;
    holdAt_ = where;
  }
  void ReleaseRun() {
    std::lock_guard<std::mutex> lock(mu_);
    holdRun_ = false;
    released_.notify_all();
  }
  // The run waits where it is held.
  bool held() {
    std::lock_guard<std::mutex> lock(mu_);
    return held_;
  }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mu_);
    return messages_;
  }

 private:
  std::mutex mu_;
  std::condition_variable released_;
  void Hold(Where where) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!holdRun_ || holdAt_ != where) return;
    held_ = true;
    released_.wait_for(lock, kTimeout, [&] { return !holdRun_; });
    held_ = false;
  }

  bool holdRun_ = false;
  Where holdAt_ = kAtPackage;
  bool held_ = false;
  std::vector<std::string> messages_;
};

// A top-level window that is up with its thread waiting for input, anywhere in the z-order.
pm::HWND FindIdle(const std::function<bool(const pm::WindowInfo&)>& match) {
  pm::HWND found = pm::NULLHANDLE;
  WaitFor(
      [&] {
        for (pm::HWND w : pm::VisibleTopLevelWindows()) {
          pm::WindowInfo info;
          if (pm::QueryWindowInfo(w, &info) && match(info) && pm::IsWindowThreadIdle(w)) {
            found = w;
            return true;
          }
        }
        return false;
      },
      kTimeout);
  return found;
}

// The user, on a thread of its own. Every step that does not find its window fails the test and
// dismisses whatever dialog is up, so that the wizard ends instead of waiting for good.
class User {
 public:
  pm::HWND Page(pm::ULONG id) {
    pm::HWND page = FindIdle(
        [id](const pm::WindowInfo& w) { return w.isDialog && !w.isMessageBox && w.id == id; });
    if (page == pm::NULLHANDLE) GiveUp("page " + std::to_string(id) + " did not come");
    return page;
  }
  void Click(pm::ULONG pageId, pm::ULONG control) {
    const pm::HWND page = Page(pageId);
    const pm::HWND button = pm::WinWindowFromID(page, control);
    if (!WaitFor([&] { return pm::WinIsWindowEnabled(button) != pm::FALSE; }, kTimeout)) {
      GiveUp("control " + std::to_string(control) + " of page " + std::to_string(pageId) +
             " stayed disabled");
    }
    pm::WinSendMsg(button, pm::BM_CLICK, 0, 0);
  }
  bool Enabled(pm::ULONG pageId, pm::ULONG control) {
    return pm::WinIsWindowEnabled(pm::WinWindowFromID(Page(pageId), control)) != pm::FALSE;
  }
  // Presses the button `mbid` of the message box shown.
  std::string Answer(pm::ULONG mbid) {
    const pm::HWND box = FindIdle([](const pm::WindowInfo& w) { return w.isMessageBox; });
    if (box == pm::NULLHANDLE) {
      GiveUp("no message box came");
      return "";
    }
    std::string text;
    for (pm::HWND child : pm::ChildWindows(box)) {
      pm::WindowInfo info;
      if (pm::QueryWindowInfo(child, &info) && info.className == pm::WC_STATIC) text = info.text;
    }
    pm::WinSendMsg(pm::WinWindowFromID(box, mbid), pm::BM_CLICK, 0, 0);
    return text;
  }
  void GiveUp(const std::string& why) {
    ADD_FAILURE() << why;
    for (int i = 0; i < 50; ++i) {
      const std::vector<pm::HWND> top = pm::VisibleTopLevelWindows();
      if (top.empty()) break;
      for (pm::HWND w : top) pm::WinDismissDlg(w, 1);
    }
  }
};

class WizardPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pm::testing::UseTestMachine(); }

  // An installer of package 0 (`misc`) and package 1 (`main`) on a whole machine without FTP (the
  // update pages are left out unless a test sets ftpAvailable).
  void Make(const std::vector<Package>& packages) {
    machine_ = std::make_unique<InstallerMachine>(
        packages, quarix::testing::MachineOptions{.ini = "oemhlp = pci.txt\n"});
    // A display adapter that the table of package 0 lists as supported: the welcome page's check
    // has nothing to say.
    machine_->Write("pci.txt",
                    "00:02.0 01015a3e 02000007 03000001 00000000 0 0 0 0 0 0 0 0 0 0 0 0\n");
    testUi_ = std::make_unique<TestUi>(machine_->ctx());
    InstallState& s = machine_->state();
    s.unattended = false;
    s.header.productName = "Test Product";
    s.header.version = "1.0";
    s.header.caption = "Installing Test Product";
    s.header.installRoot = "C:\\";
    s.header.pictureWidth = 100;
    s.header.pictureHeight = 275;
    s.header.packageCount = 2;
    s.header.loaded = true;
    s.installPath = "C:\\";
    s.runSetup = false;
    // The run opens the machine's own log.
    s.logFile.Close();
    ui_ = std::make_unique<quarix::testing::ScopedUi>(machine_->ctx(), testUi_.get());
    RegisterInstallerResources();
  }
  void MakeDefault() {
    Make({{MakeZip({{"readme.txt", "read me\r\n"}, {"license.txt", "terms\r\n"}, kDriverTable}), 3},
          {MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}}), 2}});
  }
  void TearDown() override {
    EXPECT_TRUE(WaitForWorkers(kTimeout));
    ui_.reset();
    testUi_.reset();
    machine_.reset();
  }
  std::string Log() {
    return quarix::testing::ReadHostFile(machine_->HostOf("C:\\OS2\\INSTALL\\QUARIX.LOG"));
  }
  // Runs the wizard on this thread while `user` acts on its own; the user's thread has ended when
  // this returns the wizard's exit code.
  ExitCode RunWithUser(const std::function<void(User&)>& user) {
    ExitCode result = ExitCode::kSystem;
    {
      pm::testing::UserThread thread([&] {
        User u;
        user(u);
      });
      Wizard wizard(machine_->ctx());
      result = RunWizardPages(wizard);
    }
    return result;
  }
  // The pages from welcome to the progress page, Express, without FTP.
  void ToProgressPage(User& user) {
    user.Click(330, 371);
    user.Click(331, 361);
    user.Click(331, 371);
    user.Click(336, 371);
    user.Click(339, 371);
  }

  pm::testing::ThreadQueue queue_;
  std::unique_ptr<InstallerMachine> machine_;
  std::unique_ptr<TestUi> testUi_;
  std::unique_ptr<quarix::testing::ScopedUi> ui_;
};

// Given the run held inside its extraction, Exit on the progress page should only request the
// abort: the page stays, installPhase becomes 2, and once the run has ended it reports the abort,
// asks about the copied files (No here) and the finish page ends the section with "<End>".
TEST_F(WizardPagesTest, ExitDuringTheRunOnlyRequestsTheAbort) {
  MakeDefault();
  testUi_->HoldRun();
  InstallPhase phaseAfterExit = InstallPhase::kNotStarted;  // never what the test expects
  bool pageStayed = false;
  std::string question;
  const ExitCode result = RunWithUser([&](User& u) {
    ToProgressPage(u);
    if (!WaitFor([&] { return testUi_->held(); }, kTimeout)) u.GiveUp("run not held");
    u.Click(340, 258);
    // The Exit command has been handled once the page waits for input again.
    pageStayed = u.Page(340) != pm::NULLHANDLE;
    phaseAfterExit = machine_->state().installPhase;
    testUi_->ReleaseRun();
    question = u.Answer(pm::MBID_NO);
    u.Click(341, 371);
  });
  EXPECT_EQ(result, ExitCode::kFailed);  // the run was started and did not finish
  EXPECT_TRUE(pageStayed);
  EXPECT_EQ(phaseAfterExit, InstallPhase::kAborted);
  EXPECT_EQ(question, "Do you wish to delete the files that were already copied?");
  EXPECT_EQ(testUi_->messages(), (std::vector<std::string>{"User aborted installation!"}));
  const std::string log = Log();
  EXPECT_NE(log.find("<FileInst>,C:\\VORN\\b.txt\r\n<End>\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("<Removed>"), std::string::npos);
  // Aborted: no desktop objects, no CONFIG.SYS records.
  EXPECT_EQ(log.find("<CFAddLine>"), std::string::npos);
}

// Given the run held after its extraction (the setup command's time), Exit should do nothing: the
// abort comes too late, and the wizard must not end while the run still has to hand over.
TEST_F(WizardPagesTest, ExitAfterTheExtractionDoesNothing) {
  MakeDefault();
  testUi_->HoldRun(TestUi::kAtEnd);
  bool pageStayed = false;
  InstallPhase phaseAfterExit = InstallPhase::kNotStarted;  // never what the test expects
  const ExitCode result = RunWithUser([&](User& u) {
    ToProgressPage(u);
    if (!WaitFor([&] { return testUi_->held(); }, kTimeout)) u.GiveUp("run not held");
    u.Click(340, 258);
    pageStayed = u.Page(340) != pm::NULLHANDLE;
    phaseAfterExit = machine_->state().installPhase;
    testUi_->ReleaseRun();
    u.Click(341, 371);
  });
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_TRUE(pageStayed);
  EXPECT_EQ(phaseAfterExit, InstallPhase::kFinished);
  EXPECT_TRUE(testUi_->messages().empty()) << testUi_->messages().front();
  const std::string log = Log();
  EXPECT_NE(log.find("<FileInst>,C:\\VORN\\b.txt\r\n<End>\r\n"), std::string::npos) << log;
}

// Whether another program could take the machine's installation lock now (it is given back at
// once).
bool InstallLockIsFree() {
  platform::MutexHandle other = 0;
  if (platform::Os().OpenMutexSem(kInstallSemaphore, &other) != platform::NO_ERROR) return false;
  const bool free =
      platform::Os().RequestMutexSem(other, platform::SEM_IMMEDIATE_RETURN) == platform::NO_ERROR;
  platform::Os().CloseMutexSem(other);
  return free;
}

// Given a finished run, and an aborted one whose files the clean-up deletes, the wizard should keep
// the installation lock through the run's end handling (desktop objects, CONFIG.SYS, clean-up) and
// give it back once the section is closed, when the finish page opens.
TEST_F(WizardPagesTest, InstallationLockIsHeldUntilTheSectionIsClosed) {
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted, files deleted" : "finished");
    MakeDefault();
    testUi_->HoldRun(abort ? TestUi::kAtPackage : TestUi::kAtEnd);
    bool freeDuringTheRun = true, freeAtTheQuestion = true, freeAtTheFinish = false;
    const ExitCode result = RunWithUser([&](User& u) {
      ToProgressPage(u);
      if (!WaitFor([&] { return testUi_->held(); }, kTimeout)) u.GiveUp("run not held");
      freeDuringTheRun = InstallLockIsFree();
      if (abort) u.Click(340, 258);
      testUi_->ReleaseRun();
      if (abort) {
        // The run's end is being handled: the clean-up question is up.
        FindIdle([](const pm::WindowInfo& w) { return w.isMessageBox; });
        freeAtTheQuestion = InstallLockIsFree();
        u.Answer(pm::MBID_YES);
      }
      u.Page(341);
      freeAtTheFinish = InstallLockIsFree();
      u.Click(341, 371);
    });
    EXPECT_EQ(result, abort ? ExitCode::kFailed : ExitCode::kNormal);
    EXPECT_FALSE(freeDuringTheRun);
    if (abort) {
      EXPECT_FALSE(freeAtTheQuestion);  // only asked after an aborted run
    }
    EXPECT_TRUE(freeAtTheFinish);
    EXPECT_NE(Log().find(abort ? "<Removed>\r\n<End>\r\n" : "\\b.txt\r\n<End>\r\n"),
              std::string::npos)
        << Log();
    TearDown();
  }
}

// Given another installation that holds the lock when the progress page starts the run, the page
// should say that the run waits, and the run should go on to the finish page once the lock is
// released.
TEST_F(WizardPagesTest, ProgressPageSaysTheRunWaitsForAnotherInstallation) {
  MakeDefault();
  platform::MutexHandle other = 0;
  ASSERT_EQ(platform::Os().OpenMutexSem(kInstallSemaphore, &other), platform::NO_ERROR);
  ASSERT_EQ(platform::Os().RequestMutexSem(other, platform::SEM_INDEFINITE_WAIT),
            platform::NO_ERROR);
  std::string shown;
  const ExitCode result = RunWithUser([&](User& u) {
    ToProgressPage(u);
    const pm::HWND page = u.Page(340);
    WaitFor(
        [&] {
          char text[256] = "";
          pm::WinQueryDlgItemText(page, kStatusText, sizeof text, text);
          shown = text;
          return shown == kWaitingForInstallation;
        },
        kTimeout);
    platform::Os().ReleaseMutexSem(other);
    u.Click(341, 371);
  });
  EXPECT_EQ(platform::Os().CloseMutexSem(other), platform::NO_ERROR);
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_EQ(shown, kWaitingForInstallation);
  EXPECT_NE(Log().find("<FileInst>,C:\\VORN\\b.txt\r\n"), std::string::npos) << Log();
}

// Given the viewer opened on the newer-version page and still open when the run works, closing it
// should enable no Next on the progress page; the run's end does.
TEST_F(WizardPagesTest, ViewerClosedWhileTheRunWorks) {
  MakeDefault();
  InstallState& s = machine_->state();
  s.ftpAvailable = true;
  s.pageIndex = 4;              // a check found a newer release
  s.packageSelected[1] = true;  // as the welcome page did
  s.webVersion = "7.2.0";
  testUi_->HoldRun();
  bool nextEnabledAfterViewer = true;
  const ExitCode result = RunWithUser([&](User& u) {
    u.Click(334, 359);
    const pm::HWND viewer =
        FindIdle([](const pm::WindowInfo& w) { return !w.isDialog && w.text == "readme.txt"; });
    if (viewer == pm::NULLHANDLE) u.GiveUp("no viewer");
    u.Click(334, 370);
    u.Click(332, 363);
    u.Click(332, 371);
    u.Click(336, 371);
    u.Click(339, 371);
    if (!WaitFor([&] { return testUi_->held(); }, kTimeout)) u.GiveUp("run not held");
    pm::WinPostMsg(viewer, pm::WM_CLOSE, 0, 0);
    // The viewer's thread ends after the page has handled its report; the run's thread remains.
    if (!WaitFor([&] { return !machine_->state().viewerOpen && RunningWorkers() == 1; },
                 kTimeout)) {
      u.GiveUp("viewer did not end");
    }
    nextEnabledAfterViewer = u.Enabled(340, 371);
    testUi_->ReleaseRun();
    u.Click(341, 371);
  });
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_FALSE(nextEnabledAfterViewer);
  EXPECT_TRUE(testUi_->messages().empty()) << testUi_->messages().front();
}

// Given an update check that has ended before its waiting page could open (its Next went to the
// page before), the waiting page should move on by itself to the page the check chose, with the
// check's outcome recorded; Back from 336 then shows 332 in its normal form.
TEST_F(WizardPagesTest, UpdateCheckThatEndedBeforeItsPageOpened) {
  struct Case {
    int32_t setByCheck;
    pm::ULONG next;
    bool newer;
  } cases[] = {{5, 336, false}, {3, 334, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pageIndex " + std::to_string(c.setByCheck));
    MakeDefault();
    InstallState& s = machine_->state();
    s.ftpAvailable = true;
    s.checkForUpdates = true;
    s.updateCheckPending = true;
    s.updateCheckRunning = true;  // the check clears it only after its send returns
    s.pageIndex = c.setByCheck;
    bool backEnabledOn332 = false;
    const ExitCode result = RunWithUser([&](User& u) {
      u.Page(c.next);
      u.Click(c.next, 370);
      backEnabledOn332 = u.Enabled(332, 370);
      u.Click(332, 258);
    });
    EXPECT_EQ(result, ExitCode::kNormal);
    EXPECT_EQ(s.newerVersionFound, c.newer);
    EXPECT_EQ(s.noUpdateOffered, !c.newer);
    EXPECT_FALSE(s.updateCheckRunning);
    EXPECT_FALSE(s.updateCheckPending);
    EXPECT_TRUE(backEnabledOn332);
    TearDown();
  }
}

// Given the check chosen on page 332 (with no FTP entry point, so the check fails at once), the
// check should run on its own thread, report its failure, and the wizard go on to page 336.
TEST_F(WizardPagesTest, UpdateCheckRunsAndEnds) {
  MakeDefault();
  machine_->state().ftpAvailable = true;
  const ExitCode result = RunWithUser([&](User& u) {
    u.Click(330, 371);
    u.Click(331, 361);
    u.Click(331, 371);
    u.Click(332, 371);  // checking is preselected
    u.Click(336, 258);
  });
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_TRUE(machine_->state().noUpdateOffered);
  EXPECT_FALSE(machine_->state().updateCheckRunning);
  EXPECT_EQ(testUi_->messages(),
            std::vector<std::string>{
                "Unable to connect to Marowin.  We cannot tell if you have the current version."});
  EXPECT_EQ(machine_->state().installPhase, InstallPhase::kNotStarted);
}

// Given the licence page, it should show license.txt of package 0 and delete the file; accepted and
// visited again, its box should be checked.
TEST_F(WizardPagesTest, LicencePageShowsTheLicenceAndRemembersTheBox) {
  MakeDefault();
  std::string shown;
  bool fileLeft = true;
  bool checkedFirst = true, checkedAgain = false;
  auto checked = [](pm::HWND page) {
    return pm::WinSendDlgItemMsg(page, 361, pm::BM_QUERYCHECK, 0, 0) == 1;
  };
  const ExitCode result = RunWithUser([&](User& u) {
    u.Click(330, 371);
    const pm::HWND page = u.Page(331);
    char text[64] = {};
    pm::WinQueryDlgItemText(page, 360, sizeof text, text);
    shown = text;
    fileLeft = machine_->Exists("C/license.txt");
    checkedFirst = checked(page);
    u.Click(331, 361);
    u.Click(331, 371);
    u.Click(336, 370);
    checkedAgain = checked(u.Page(331));
    u.Click(331, 258);
  });
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_EQ(shown, "terms\r\n");
  EXPECT_FALSE(fileLeft);
  EXPECT_FALSE(checkedFirst);
  EXPECT_TRUE(checkedAgain);
}

// Given runs and pages that cannot go on, the wizard should end at once with their exit code.
TEST_F(WizardPagesTest, FatalResultsEndTheWizardWithTheirCode) {
  // No package 0: the welcome page's display check cannot take its table.
  Make({});
  Wizard wizard(machine_->ctx());
  EXPECT_EQ(RunWizardPages(wizard), ExitCode::kNoMarker);
  EXPECT_EQ(testUi_->messages(),
            (std::vector<std::string>{"Could not find ZIP header in executable."}));
  TearDown();

  // No package 1: the run stops after its section header; no "<End>" is written.
  Make({{MakeZip({{"license.txt", "terms"}, kDriverTable}), 2}});
  EXPECT_EQ(RunWithUser([&](User& u) { ToProgressPage(u); }), ExitCode::kNoMarker);
  EXPECT_EQ(testUi_->messages(),
            (std::vector<std::string>{"Could not find ZIP header in executable."}));
  EXPECT_EQ(Log().find("<End>"), std::string::npos);
  TearDown();

  // No log: the run cannot record the installation.
  MakeDefault();
  machine_->state().logPath = "C:\\NOWHERE\\QUARIX.LOG";
  EXPECT_EQ(RunWithUser([&](User& u) { ToProgressPage(u); }), ExitCode::kSystem);
  EXPECT_EQ(testUi_->messages(),
            (std::vector<std::string>{
                "Log file \"C:\\NOWHERE\\QUARIX.LOG\" open failed! Installation aborted!"}));
}

// Given Enter and Esc pressed on a page, the page should stay; closing it from its title bar ends
// the wizard as Exit does.
TEST_F(WizardPagesTest, EnterAndEscapeDoNotLeaveAPage) {
  MakeDefault();
  bool stayed = false;
  const ExitCode result = RunWithUser([&](User& u) {
    const pm::HWND page = u.Page(330);
    pm::testing::PressKey(page, pm::VK_ENTER);
    pm::testing::PressKey(page, pm::VK_ESC);
    stayed = u.Page(330) == page;
    pm::WinPostMsg(page, pm::WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, ExitCode::kNormal);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(machine_->state().pageIndex, 0);
}

}  // namespace
}  // namespace quarix
