// Dialogs: templates to windows in pixels, modal loops, dismissal, keys, message boxes.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "testing/window_system.h"

namespace pm {
namespace {

using testing::PressKey;
using testing::ThreadQueue;
using testing::UserThread;
using testing::WaitForDialog;
using testing::WaitForMessageBox;

constexpr HMODULE kModule = 7;
constexpr ULONG kButtons = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const DialogItem kWithDefault[] = {
    {WC_BUTTON, 10, 5, 5, 38, 12, "~Go", kButtons | BS_DEFAULT | WS_GROUP},
    {WC_BUTTON, 11, 49, 5, 38, 12, "~Other", kButtons},
    {WC_STATIC, 12, 8, 21, 161, 35, "text", WS_VISIBLE | SS_TEXT | DT_WORDBREAK},
};
const DialogItem kWithoutDefault[] = {
    {WC_BUTTON, 10, 5, 5, 38, 12, "~Go", kButtons},
};
const DialogTemplate kDialogs[] = {
    {100, 182, 151, 178, 62, "With default", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, WS_VISIBLE,
     "9.WarpSans", kWithDefault},
    {101, 10, 10, 100, 40, "Without default", FCF_TITLEBAR | FCF_DLGBORDER, WS_VISIBLE, nullptr,
     kWithoutDefault},
};
const ResourceModule kResources{kDialogs, {}, {}};

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::UseTestMachine(); }
  void SetUp() override {
    RegisterResources(kModule, &kResources);
    SetDialogFontMetrics(8, 16);
  }
  ThreadQueue queue_;
};

enum class Act { kClickGo, kClickOther, kEnter, kEsc, kClose };

void Perform(HWND dlg, Act act) {
  switch (act) {
    case Act::kClickGo:
      WinSendMsg(WinWindowFromID(dlg, 10), BM_CLICK, 0, 0);
      break;
    case Act::kClickOther:
      WinSendMsg(WinWindowFromID(dlg, 11), BM_CLICK, 0, 0);
      break;
    case Act::kEnter:
      PressKey(dlg, VK_ENTER);
      break;
    case Act::kEsc:
      PressKey(dlg, VK_ESC);
      break;
    case Act::kClose:
      WinPostMsg(dlg, WM_CLOSE, 0, 0);
      break;
  }
}

// Given the default dialog procedure, every command should end the dialog with its id: buttons give
// theirs, Enter the default button's (DID_OK without one), Esc and Close the cancel command.
TEST_F(DialogTest, DefaultProcedureDismissesWithTheCommand) {
  struct Case {
    ULONG dialog;
    Act act;
    ULONG result;
  } cases[] = {
      {100, Act::kClickGo, 10},     {100, Act::kClickOther, 11},    {100, Act::kEnter, 10},
      {100, Act::kEsc, DID_CANCEL}, {100, Act::kClose, DID_CANCEL}, {101, Act::kEnter, DID_OK},
      {101, Act::kEsc, DID_CANCEL},
  };
  for (const Case& c : cases) {
    UserThread user([&] {
      HWND dlg = WaitForDialog(c.dialog);
      ASSERT_NE(dlg, NULLHANDLE);
      Perform(dlg, c.act);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, kModule, c.dialog, nullptr), c.result)
        << "dialog " << c.dialog << " action " << static_cast<int>(c.act);
  }
}

std::vector<ULONG> gCommands;

// Stays open for every command but 10, like a page that ignores Enter and Esc.
MRESULT StayOpenProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    gCommands.push_back(SHORT1FROMMP(mp1));
    if (SHORT1FROMMP(mp1) == 10) WinDismissDlg(dlg, 77);
    return 0;
  }
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

TEST_F(DialogTest, AProcedureThatSwallowsCommandsKeepsTheDialogOpen) {
  gCommands.clear();
  UserThread user([] {
    HWND dlg = WaitForDialog(100);
    ASSERT_NE(dlg, NULLHANDLE);
    PressKey(dlg, VK_ESC);
    ASSERT_EQ(WaitForDialog(100), dlg);
    WinPostMsg(dlg, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForDialog(100), dlg);
    WinSendMsg(WinWindowFromID(dlg, 11), BM_CLICK, 0, 0);
    // Still the same dialog, waiting again.
    ASSERT_EQ(WaitForDialog(100), dlg);
    WinSendMsg(WinWindowFromID(dlg, 10), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, StayOpenProc, kModule, 100, nullptr), 77u);
  EXPECT_EQ(gCommands, (std::vector<ULONG>{DID_CANCEL, DID_CANCEL, 11, 10}));
}

std::atomic<ULONG> gBoxResult{0};

// Command 11 asks a question in a message box before the dialog ends.
MRESULT AskingProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 11) {
    gBoxResult = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Delete the files?", nullptr, 0,
                               MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
    WinDismissDlg(dlg, gBoxResult);
    return 0;
  }
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// Given a message box opened by a running dialog, the box should take the answer in its own modal
// loop on the dialog's thread, then the dialog goes on.
TEST_F(DialogTest, MessageBoxInsideARunningDialog) {
  struct Case {
    ULONG button;
    ULONG expected;
  } cases[] = {{MBID_YES, MBID_YES}, {MBID_NO, MBID_NO}};
  for (const Case& c : cases) {
    WindowInfo seen;
    UserThread user([&] {
      HWND dlg = WaitForDialog(100);
      ASSERT_NE(dlg, NULLHANDLE);
      WinSendMsg(WinWindowFromID(dlg, 11), BM_CLICK, 0, 0);
      HWND box = WaitForMessageBox();
      ASSERT_NE(box, NULLHANDLE);
      QueryWindowInfo(box, &seen);
      // Esc means nothing to a Yes/No box.
      PressKey(box, VK_ESC);
      ASSERT_EQ(WaitForMessageBox(), box);
      WinSendMsg(WinWindowFromID(box, c.button), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, AskingProc, kModule, 100, nullptr), c.expected);
    EXPECT_EQ(seen.text,
              kDefaultMessageBoxTitle);  // no caption: the default title
  }
}

// Given the style, a message box should offer its buttons and end with the pressed one's id.
TEST_F(DialogTest, MessageBoxButtonsFollowTheStyle) {
  struct Case {
    ULONG style;
    std::vector<ULONG> buttons;
    ULONG press;
  } cases[] = {
      {MB_OK | MB_INFORMATION | MB_MOVEABLE, {MBID_OK}, MBID_OK},
      {MB_OK | MB_ERROR | MB_SYSTEMMODAL | MB_MOVEABLE, {MBID_OK}, MBID_OK},
      {MB_YESNO | MB_INFORMATION, {MBID_YES, MBID_NO}, MBID_NO},
      {MB_OKCANCEL, {MBID_OK, MBID_CANCEL}, MBID_CANCEL},
  };
  for (const Case& c : cases) {
    std::vector<ULONG> found;
    std::string text;
    UserThread user([&] {
      HWND box = WaitForMessageBox();
      ASSERT_NE(box, NULLHANDLE);
      for (HWND child : ChildWindows(box)) {
        WindowInfo info;
        QueryWindowInfo(child, &info);
        if (info.className == WC_BUTTON) found.push_back(info.id);
        if (info.className == WC_STATIC) text = info.text;
      }
      WinSendMsg(WinWindowFromID(box, c.press), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Line one\nline two", "Caption", 0, c.style),
        c.press);
    EXPECT_EQ(found, c.buttons);
    EXPECT_EQ(text, "Line one\nline two");
  }
}

// Given font metrics, template positions in dialog units should become these pixels.
TEST_F(DialogTest, PositionsFromDialogUnits) {
  struct Case {
    LONG charWidth, charHeight;
    ULONG id;
    SWP expected;  // fl, cy, cx, y, x
  } cases[] = {
      {8, 16, 10, {0, 24, 76, 10, 10}},
      {8, 16, 12, {0, 70, 322, 42, 16}},
      {6, 16, 10, {0, 24, 57, 10, 8}},  // 5 * 6 / 4 = 7.5 rounds to 8
      {5, 12, 11, {0, 18, 48, 8, 61}},  // 49 * 5 / 4 = 61.25, 5 * 12 / 8 = 7.5
  };
  LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  for (const Case& c : cases) {
    SetDialogFontMetrics(c.charWidth, c.charHeight);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, kModule, 100, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, c.id), &swp));
    EXPECT_EQ(swp.x, c.expected.x) << c.id;
    EXPECT_EQ(swp.y, c.expected.y) << c.id;
    EXPECT_EQ(swp.cx, c.expected.cx) << c.id;
    EXPECT_EQ(swp.cy, c.expected.cy) << c.id;
    // The frame: its own units, with the title bar on top.
    ASSERT_TRUE(WinQueryWindowPos(dlg, &swp));
    EXPECT_EQ(swp.cx, (178 * c.charWidth + 2) / 4);
    EXPECT_EQ(swp.cy, (62 * c.charHeight + 4) / 8 + title);
    SWP bar;
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, FID_TITLEBAR), &bar));
    EXPECT_EQ(bar.cy, title);
    EXPECT_EQ(bar.y + bar.cy + WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME), swp.cy);
    WinDestroyWindow(dlg);
  }
}

TEST_F(DialogTest, MissingTemplateGivesDidError) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, kModule, 999, nullptr), DID_ERROR);
  EXPECT_EQ(WinGetLastError(queue_.hab()), PMERR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, 55, 100, nullptr), DID_ERROR);
}

// Given a dismissal from another thread, the modal loop should end at once.
TEST_F(DialogTest, DismissFromAnotherThreadEndsTheLoop) {
  UserThread user([] {
    HWND dlg = WaitForDialog(101);
    ASSERT_NE(dlg, NULLHANDLE);
    WinDismissDlg(dlg, 3);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, kModule, 101, nullptr), 3u);
}

// Given dismissals from another thread that come just as the dialog's thread goes back to its loop
// (between the loop's look at the dismissal and its wait, at times), every loop should end. Two
// moments: as the thread reports that it waits for input, and as it answers a message sent to the
// dialog. The gap is narrow, so each is tried on many dialogs; a loop that missed its dismissal is
// woken by a message after five seconds, so that the test fails instead of hanging.
TEST_F(DialogTest, DismissalsAsTheLoopGoesBackAreNeverMissed) {
  constexpr ULONG kDialogs = 1000;
  struct Case {
    const char* name;
    bool afterSend;  // dismissed as the send's answer arrives; else as the thread turns idle
  } cases[] = {{"as the thread turns idle", false}, {"as a send is answered", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserThread user([&c] {
      WindowWatch watch;
      HWND last = NULLHANDLE;
      for (ULONG i = 0; i < kDialogs; ++i) {
        HWND dlg = NULLHANDLE;
        ASSERT_TRUE(watch.WaitUntil(
            [&] {
              std::vector<HWND> top = VisibleTopLevelWindows();
              dlg = top.empty() ? NULLHANDLE : top.front();
              return dlg != NULLHANDLE && dlg != last && IsWindowThreadIdle(dlg);
            },
            WindowWatch::Clock::now() + std::chrono::seconds(5)))
            << "dialog " << i << " never came up";
        last = dlg;
        if (c.afterSend) WinSendMsg(dlg, WM_NULL, 0, 0);
        WinDismissDlg(dlg, i);
        WindowInfo info;
        if (!watch.WaitUntil([&] { return !QueryWindowInfo(dlg, &info); },
                             WindowWatch::Clock::now() + std::chrono::seconds(5))) {
          ADD_FAILURE() << c.name << ": the loop of dialog " << i << " missed its dismissal";
          WinPostMsg(dlg, WM_NULL, 0, 0);
        }
      }
    });
    for (ULONG i = 0; i < kDialogs; ++i) {
      EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, kModule, 101, nullptr), i);
    }
  }
}

}  // namespace
}  // namespace pm
