// The installer's resources: dialog 269 as the overwrite prompt uses it, pointers, bitmaps.
#include "resources/resources.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "testing/page_check.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

std::vector<pm::ULONG> commands;  // WM_COMMAND ids that RecordCommands saw

// Records every command and keeps the dialog open, as the prompt does for a command it does not
// know.
pm::MRESULT RecordCommands(pm::HWND dialog, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_COMMAND) {
    commands.push_back(pm::SHORT1FROMMP(mp1));
    return 0;
  }
  return pm::WinDefDlgProc(dialog, msg, mp1, mp2);
}

// Given dialog 269 loaded as the prompt loads it, each answer's button should give the command the
// prompt reads for that answer (Yes 265, No 266, All 268, Cancel 267), Enter should answer Yes, and
// Escape and Close should give none of the four, so that the prompt stays open.
TEST(ResourcesTest, OverwriteDialogGivesTheAnswersCommands) {
  pm::testing::UseTestMachine();
  pm::testing::ThreadQueue queue;
  RegisterInstallerResources();
  struct Case {
    const char* action;
    std::function<void(pm::HWND)> act;
    pm::ULONG command;
  } cases[] = {
      {"click Yes", [](pm::HWND d) { pm::WinSendDlgItemMsg(d, kYesButton, pm::BM_CLICK, 0, 0); },
       kYesButton},
      {"click No", [](pm::HWND d) { pm::WinSendDlgItemMsg(d, kNoButton, pm::BM_CLICK, 0, 0); },
       kNoButton},
      {"click All", [](pm::HWND d) { pm::WinSendDlgItemMsg(d, kAllButton, pm::BM_CLICK, 0, 0); },
       kAllButton},
      {"click Cancel",
       [](pm::HWND d) { pm::WinSendDlgItemMsg(d, kCancelButton, pm::BM_CLICK, 0, 0); },
       kCancelButton},
      {"Enter", [](pm::HWND d) { pm::testing::PressKey(d, pm::VK_ENTER); }, kYesButton},
      {"Escape", [](pm::HWND d) { pm::testing::PressKey(d, pm::VK_ESC); }, pm::DID_CANCEL},
      {"Close", [](pm::HWND d) { pm::WinSendMsg(d, pm::WM_CLOSE, 0, 0); }, pm::DID_CANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    pm::HWND dlg = pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, RecordCommands, 0,
                                  kOverwriteDialog, nullptr);
    ASSERT_NE(dlg, pm::NULLHANDLE);
    commands.clear();
    c.act(dlg);
    pm::QMSG qmsg;
    while (pm::WinPeekMsg(queue.hab(), &qmsg, pm::NULLHANDLE, 0, 0, pm::PM_REMOVE)) {
      pm::WinDispatchMsg(queue.hab(), &qmsg);
    }
    EXPECT_EQ(commands, std::vector<pm::ULONG>{c.command});
    pm::WinDestroyWindow(dlg);
  }
}

// Given the prompt's question with target paths as the demo product installs them, the question
// should show unclipped in its text control, as should every button's label, and nothing should
// lie outside the dialog or on top of another control.
TEST(ResourcesTest, OverwriteDialogShowsTheQuestion) {
  pm::testing::UseTestMachine();
  pm::testing::ThreadQueue queue;
  RegisterInstallerResources();
  for (const char* path : {"C:\\VORN\\readme.txt", "C:\\OS2\\DLL\\VORNGRAD.DLL",
                           "D:\\APPS\\VORN\\DRIVERS\\DEZAVAVI.SYS"}) {
    SCOPED_TRACE(path);
    pm::HWND dlg =
        pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, nullptr, 0, kOverwriteDialog, nullptr);
    ASSERT_NE(dlg, pm::NULLHANDLE);
    const std::string question =
        std::string("File \"") + path + "\" has a newer modification time. Overwrite?";
    ASSERT_TRUE(pm::WinSetDlgItemText(dlg, kOverwriteQuestion, question.c_str()));
    EXPECT_EQ(page_check::TextProblems(dlg), std::vector<std::string>{});
    EXPECT_EQ(page_check::OutsideProblems(dlg), std::vector<std::string>{});
    EXPECT_EQ(page_check::OverlapProblems(dlg, 0, 0), std::vector<std::string>{});
    pm::WinDestroyWindow(dlg);
  }
}

// Given the template loaded as a dialog, the buttons should stand left to right as Yes, No, All,
// Cancel, with the fonts of the template.
TEST(ResourcesTest, OverwriteDialogLoads) {
  pm::testing::UseTestMachine();
  pm::testing::ThreadQueue queue;
  RegisterInstallerResources();
  pm::HWND dlg =
      pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, nullptr, 0, kOverwriteDialog, nullptr);
  ASSERT_NE(dlg, pm::NULLHANDLE);
  std::vector<std::string> labels;
  pm::LONG lastX = -1;
  for (pm::ULONG id : {kYesButton, kNoButton, kAllButton, kCancelButton}) {
    pm::WindowInfo info;
    ASSERT_TRUE(pm::QueryWindowInfo(pm::WinWindowFromID(dlg, id), &info));
    EXPECT_GT(info.x, lastX);
    lastX = info.x;
    labels.push_back(info.text);
    EXPECT_EQ(info.font, "9.WarpSans Bold");
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"~Yes", "~No", "~All", "~Cancel"}));
  pm::WindowInfo text;
  ASSERT_TRUE(pm::QueryWindowInfo(pm::WinWindowFromID(dlg, kOverwriteQuestion), &text));
  EXPECT_EQ(text.font, "9.WarpSans");
  pm::WinDestroyWindow(dlg);
}

TEST(ResourcesTest, PointersAndBitmaps) {
  RegisterInstallerResources();
  for (pm::ULONG id : {261u, 380u, 381u}) {
    pm::HPOINTER p = pm::WinLoadPointer(pm::HWND_DESKTOP, 0, id);
    ASSERT_NE(p, 0u) << id;
    const pm::PointerResource* r = pm::PointerFromHandle(p);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, id);
    EXPECT_TRUE(pm::WinDestroyPointer(p));
    EXPECT_EQ(pm::PointerFromHandle(p), nullptr);
  }
  EXPECT_EQ(pm::WinLoadPointer(pm::HWND_DESKTOP, 0, 999), 0u);
  for (pm::ULONG id = 316; id <= 323; ++id) {
    const pm::BitmapResource* b = pm::FindBitmap(0, id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->cx, 100);
    EXPECT_EQ(b->cy, 275);
  }
}

}  // namespace
}  // namespace quarix
