// The script display acting on a dialog like a user, and stopping scripts that cannot go on.
#include "display/script_display.h"

#include <atomic>
#include <string>
#include <vector>

#include "display/script.h"
#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "testing/wait.h"
#include "testing/window_system.h"

namespace quarix_display {
namespace {

using namespace pm;

constexpr HMODULE kModule = 11;
const DialogItem kItems[] = {
    {WC_BUTTON, 361, 10, 100, 100, 10, "~Agree", WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP},
    {WC_BUTTON, 362, 10, 90, 100, 10, "One", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP},
    {WC_BUTTON, 363, 10, 80, 100, 10, "Two", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {WC_ENTRYFIELD, 367, 10, 60, 100, 10, "c:\\VORN", WS_VISIBLE | ES_MARGIN | WS_GROUP, nullptr,
     400},
    {WC_COMBOBOX, 368, 10, 40, 100, 10, "", WS_VISIBLE | CBS_DROPDOWNLIST},
    {WC_CONTAINER, 366, 120, 40, 100, 70, "", WS_VISIBLE | CCS_READONLY | CCS_SINGLESEL},
    {WC_MLE, 360, 120, 120, 100, 20, "", WS_VISIBLE | MLS_READONLY},
    {WC_BUTTON, 371, 10, 5, 40, 12, "~Next", WS_VISIBLE | BS_PUSHBUTTON},
    {WC_BUTTON, 370, 60, 5, 40, 12, "~Back", WS_VISIBLE | BS_PUSHBUTTON | WS_DISABLED},
};
const DialogTemplate kDialogs[] = {
    {337, 10, 10, 240, 150, "Page", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, WS_VISIBLE, nullptr,
     kItems},
};
const ResourceModule kResources{kDialogs, {}, {}};

std::vector<std::string> gLog;
char gNames[2][8] = {"..", "OS2"};

void Record(const std::string& s) { gLog.push_back(s); }

MRESULT PageProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      HWND combo = WinWindowFromID(dlg, 368);
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                 MPFROMP("Drive C:"));
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                 MPFROMP("Drive D:"));
      HWND cnr = WinWindowFromID(dlg, 366);
      auto* first = static_cast<RECORDCORE*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, 0, 2)));
      RECORDCORE* r = first;
      for (char* name : gNames) {
        r->pszName = r->pszIcon = r->pszText = name;
        r = r->preccNextRecord;
      }
      RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 2};
      WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
      return 0;
    }
    case WM_CONTROL: {
      std::string line =
          "control " + std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1));
      if (SHORT2FROMMP(mp1) == CN_ENTER) {
        auto* n = static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
        line += std::string(" ") + (n->pRecord ? n->pRecord->pszName : "none");
      }
      if (SHORT1FROMMP(mp1) == 367 && SHORT2FROMMP(mp1) == EN_SETFOCUS) {
        char text[500];
        WinQueryDlgItemText(dlg, 367, sizeof text, text);
        line += std::string(" ") + text;
      }
      Record(line);
      return 0;
    }
    case WM_COMMAND:
      Record("command " + std::to_string(SHORT1FROMMP(mp1)));
      if (SHORT1FROMMP(mp1) == 371) WinDismissDlg(dlg, 5);
      return 0;  // Enter, Esc and Close keep the page
    default:
      return WinDefDlgProc(dlg, msg, mp1, mp2);
  }
}

class ScriptDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pm::testing::UseTestMachine(); }
  void SetUp() override {
    RegisterResources(kModule, &kResources);
    gLog.clear();
  }

  // Runs the script against page 337 on this thread; returns the page's result. A failure of the
  // script is recorded and ends the page.
  ULONG RunPage(const std::string& script,
                std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseScript(script, &lines, &error)) << error;
    ScriptDisplay::Options options;
    options.timeout = timeout;
    options.name = "test.script";
    options.fail = [this](const std::string& message) {
      failure_ = message;
      std::vector<HWND> top = VisibleTopLevelWindows();
      if (!top.empty()) WinDismissDlg(top.front(), 99);
    };
    ScriptDisplay display(std::move(lines), options);
    display.Start();
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PageProc, kModule, 337, nullptr);
    display.Stop();
    return result;
  }

  pm::testing::ThreadQueue queue_;
  std::string failure_;
};

// Given a page with every kind of control, each script line should act like a user and the page
// should hear what a user's actions make it hear.
TEST_F(ScriptDisplayTest, ActionsReachTheControls) {
  ULONG result = RunPage(
      "expect 337\ncheck 361 1\ncheck 363 1\nkey enter\nclose\ntype 367 D:\\APPS\nselect 368 1\n"
      "open 366 os2\nclick 371\n");
  EXPECT_EQ(failure_, "");
  EXPECT_EQ(result, 5u);
  EXPECT_EQ(
      gLog,
      (std::vector<std::string>{"control 361 1",  // BN_CLICKED
                                "control 363 1",
                                "command 1",               // Enter without a default button: DID_OK
                                "command 2",               // Close: the cancel command
                                "control 367 1 c:\\VORN",  // focus first, the text after it
                                "control 367 4",           // EN_CHANGE
                                "control 368 2", "control 368 1",  // CBN_LBSELECT, CBN_EFCHANGE
                                "control 366 106 OS2",             // CN_ENTER with the record
                                "command 371"}));
}

// Given lines that cannot be carried out, the script should stop with a message naming the line
// instead of waiting forever.
TEST_F(ScriptDisplayTest, ScriptsThatCannotGoOnFail) {
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"expect 330",
       "test.script:1: expect 330: timed out waiting for dialog 330 (shown: dialog 337 \"Page\")"},
      {"expect 337\nclick 999",
       "test.script:2: click 999: timed out waiting for an enabled control 999"},
      {"click 370", "test.script:1: click 370: timed out waiting for an enabled control 370"},
      {"check 371 1", "test.script:1: check 371 1: control 371 is not a check box or radio button"},
      {"check 362 1\ncheck 362 0", "test.script:2: check 362 0: a radio button is cleared"},
      {"type 360 x", "test.script:1: type 360 x: control 360 is read-only"},
      {"select 368 5", "test.script:1: select 368 5: combo box 368 has 2 items"},
      {"open 366 VORN", "test.script:1: open 366 VORN: container 366 has no record \"VORN\""},
      {"answer yes", "test.script:1: answer yes: timed out waiting for a button \"yes\""},
      {"check 361 1", "test.script: the script ended while dialog 337 \"Page\" waits for the user"},
  };
  for (const Case& c : cases) {
    failure_.clear();
    EXPECT_EQ(RunPage(c.script, std::chrono::milliseconds(300)), 99u) << c.script;
    EXPECT_EQ(failure_.rfind(c.message, 0), 0u) << c.script << " gave: " << failure_;
  }
}

// Given a message box that nobody answers, the display should report it once the script has ended
// and the box has waited a whole time-out.
TEST_F(ScriptDisplayTest, UnansweredMessageBoxAtTheEnd) {
  std::string failure;
  ScriptDisplay::Options options;
  options.timeout = std::chrono::milliseconds(300);
  options.name = "s";
  options.fail = [&](const std::string& message) {
    failure = message;
    HWND box = VisibleTopLevelWindows().front();
    WinSendMsg(WinWindowFromID(box, MBID_OK), BM_CLICK, 0, 0);
  };
  ScriptDisplay display({}, options);
  display.Start();
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Hello", nullptr, 0, MB_OK), MBID_OK);
  display.Stop();
  EXPECT_EQ(failure,
            "s: the script ended while an unanswered message box \"Hello\" waits for the user");
}

MRESULT ViewClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) {
    // The text control covers the client area, as the text viewer does it.
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    WinSetWindowPos(WinWindowFromID(frame, 999), HWND_TOP, b, b, SHORT1FROMMP(mp2),
                    SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::atomic<bool> gViewerClosed{false};

MRESULT ViewTestMainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 2) {
    gViewerClosed = true;
    WinPostMsg(hwnd, WM_NULL, 0, 0);  // ends the wait of the main thread's loop
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Given a maximized standard window on a thread of its own, `close` should end that thread's
// message loop, after which the thread reports to the main thread by a send.
TEST_F(ScriptDisplayTest, CloseEndsAViewerThread) {
  constexpr ULONG kClosed = WM_USER + 2;
  WinRegisterClass(0, "ViewTestMain", ViewTestMainProc, 0, 0);
  HWND main = WinCreateWindow(HWND_OBJECT, "ViewTestMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                              nullptr, nullptr);
  gViewerClosed = false;
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseScript("close", &lines, &error));
  ScriptDisplay::Options options;
  options.timeout = std::chrono::seconds(3);
  options.fail = [this](const std::string& message) { failure_ = message; };
  ScriptDisplay display(std::move(lines), options);
  SWP mlePos{};
  std::thread viewer([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "VIEW", ViewClientProc, CS_SIZEREDRAW, 32);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_SHELLPOSITION | FCF_TASKLIST;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "VIEW", "readme.txt", 0, 0, 0,
                                    &client);
    WinCreateWindow(frame, WC_MLE, "", WS_VISIBLE | MLS_READONLY | MLS_WORDWRAP, 0, 0, 100, 100,
                    frame, HWND_TOP, 999, nullptr, nullptr);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
    WinQueryWindowPos(WinWindowFromID(frame, 999), &mlePos);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinSendMsg(main, kClosed, 0, 0);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  display.Start();
  // The main thread serves its queue until the viewer's report arrives.
  QMSG qmsg;
  while (!gViewerClosed) {
    WinGetMsg(0, &qmsg, 0, 0, 0);
    WinDispatchMsg(0, &qmsg);
  }
  viewer.join();
  EXPECT_TRUE(display.WaitUntilDone());
  display.Stop();
  EXPECT_EQ(failure_, "");
  EXPECT_EQ(mlePos.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
  EXPECT_EQ(mlePos.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  EXPECT_EQ(mlePos.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) -
                           WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
  WinDestroyWindow(main);
}

std::atomic<bool> gOtherAskedToClose{false};

MRESULT OtherWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CLOSE) {
    gOtherAskedToClose = true;
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Given a window shown while another thread is still opening its own, `close TITLE` should wait for
// the window of that title and close it, leaving the other one alone.
TEST_F(ScriptDisplayTest, CloseWithTitleWaitsForThatWindow) {
  WinRegisterClass(0, "OtherWindow", OtherWindowProc, 0, 0);
  ULONG otherFlags = FCF_TITLEBAR | FCF_SYSMENU;
  HWND otherClient = 0;
  HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &otherFlags, "OtherWindow", "a page", 0,
                                  0, 0, &otherClient);
  ASSERT_NE(other, NULLHANDLE);
  gOtherAskedToClose = false;
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseScript("close readme.txt", &lines, &error)) << error;
  ScriptDisplay::Options options;
  options.timeout = std::chrono::seconds(5);
  std::atomic<bool> scriptFailed = false;
  options.fail = [this, otherClient, &scriptFailed](const std::string& message) {
    failure_ = message;
    scriptFailed = true;
    WinPostMsg(otherClient, WM_NULL, 0, 0);  // wakes the main thread below
  };
  ScriptDisplay display(std::move(lines), options);
  display.Start();
  std::atomic<bool> closed = false;
  std::atomic<HWND> viewerFrame = NULLHANDLE;
  std::thread viewer([&] {
    // A viewer slow to open: the script sees the other window alone, its thread idle, for a while
    // (this is the situation under test, not a wait for anything).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "VIEW", ViewClientProc, CS_SIZEREDRAW, 32);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = 0;
    viewerFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "VIEW", "readme.txt", 0, 0,
                                     0, &client);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    closed = true;
    WinPostMsg(otherClient, WM_NULL, 0, 0);  // wakes the main thread below
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  // The main thread waits in its queue, idle, until the viewer has been closed, the script has
  // acted on the wrong window, or the script failed.
  QMSG qmsg;
  while (!closed && !gOtherAskedToClose && !scriptFailed) {
    WinGetMsg(0, &qmsg, 0, 0, 0);
    WinDispatchMsg(0, &qmsg);
  }
  EXPECT_FALSE(gOtherAskedToClose);
  EXPECT_TRUE(closed);
  if (!closed) {  // the script closed the wrong window: end the viewer here
    quarix::testing::WaitFor([&] { return viewerFrame.load() != NULLHANDLE; });
    WinPostMsg(viewerFrame, WM_CLOSE, 0, 0);
  }
  viewer.join();
  EXPECT_TRUE(display.WaitUntilDone());
  display.Stop();
  EXPECT_EQ(failure_, "");
  WinDestroyWindow(other);
}

}  // namespace
}  // namespace quarix_display
