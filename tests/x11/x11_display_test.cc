// The x11 display under a real X server: windows that xdotool finds by their title and answers with
// the keyboard and the mouse, as a user would.
//
// The X server comes from QUARIX_TEST_DISPLAY (scripts/test.sh starts Xvfb and sets it) or DISPLAY;
// without one, or without xdotool, the tests skip (tests/x11/x_tools.h). With QUARIX_X11_SHOTS=DIR
// they also save screenshots of what they show there.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/x11_loader.h"
#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "resources/resources.h"
#include "testing/programs.h"
#include "testing/window_system.h"
#include "tests/x11/x_tools.h"

namespace quarix_display {
namespace {

using namespace std::chrono_literals;
using namespace pm;
using quarix::testing::RunProgram;
using quarix::testing::RunResult;
using x11_tests::FindTool;
using x11_tests::PressKeys;
using x11_tests::TestDisplay;
using x11_tests::WaitUntil;
using x11_tests::Xdotool;
using x11_tests::XWindow;

// The middle of a window on the X screen (origin top left), or a point at (dx, dy) pixels from its
// top left corner when given.
std::pair<int, int> ScreenPoint(HWND hwnd, std::optional<std::pair<int, int>> offset = {}) {
  WindowInfo info;
  EXPECT_TRUE(QueryWindowInfo(hwnd, &info));
  LONG x = 0, y = 0;  // bottom left on the layer's screen
  for (HWND h = hwnd; h != HWND_DESKTOP && h != NULLHANDLE;) {
    WindowInfo w;
    if (!QueryWindowInfo(h, &w)) break;
    x += w.x;
    y += w.y;
    h = w.parent;
  }
  LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  int top = screenH - (y + info.cy);
  if (offset) return {x + offset->first, top + offset->second};
  return {x + info.cx / 2, top + info.cy / 2};
}

void Click(HWND hwnd, int clicks = 1, std::optional<std::pair<int, int>> offset = {}) {
  auto [px, py] = ScreenPoint(hwnd, offset);
  RunResult r = Xdotool({"mousemove", "--sync", std::to_string(px), std::to_string(py), "click",
                         "--repeat", std::to_string(clicks), "--delay", "60", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Drags with the left button from one screen point by (dx, dy).
void Drag(std::pair<int, int> from, int dx, int dy) {
  RunResult r =
      Xdotool({"mousemove", "--sync", std::to_string(from.first), std::to_string(from.second),
               "mousedown", "1", "mousemove", "--sync", std::to_string(from.first + dx / 2),
               std::to_string(from.second + dy / 2), "mousemove", "--sync",
               std::to_string(from.first + dx), std::to_string(from.second + dy), "mouseup", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

void Screenshot(const std::string& name) {
  const char* dir = std::getenv("QUARIX_X11_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  std::string import = FindTool("import");
  if (import.empty()) return;
  RunProgram({import, "-window", "root", std::string(dir) + "/" + name + ".png"},
             {{"DISPLAY", TestDisplay()}}, 30);
}

// A modal window of the layer run on a thread of its own with its queue, as the installer's threads
// run theirs; the test thread plays the user.
class ModalRun {
 public:
  explicit ModalRun(std::function<ULONG()> body)
      : thread_([this, body = std::move(body)] {
          HAB hab = WinInitialize(0);
          HMQ hmq = WinCreateMsgQueue(hab, 0);
          result_ = body();
          done_ = true;
          WinDestroyMsgQueue(hmq);
          WinTerminate(hab);
        }) {}
  ~ModalRun() {
    if (thread_.joinable()) Result();
  }
  // The result, or nullopt when the window did not end in time (it is then dismissed, so the test
  // goes on).
  std::optional<ULONG> Result() {
    bool ended = WaitUntil([this] { return done_.load(); });
    if (!ended) {
      // Dialogs end their modal loop, standard windows their message loop.
      for (HWND h : VisibleTopLevelWindows()) WinPostMsg(h, WM_QUIT, 0, 0);
    }
    thread_.join();
    return ended ? std::optional<ULONG>(result_) : std::nullopt;
  }

 private:
  std::atomic<bool> done_{false};
  ULONG result_ = 0;
  std::thread thread_;
};

// The layer's focus is on a control of this window.
bool FocusIn(HWND window) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return focus != NULLHANDLE && WinQueryWindow(focus, QW_PARENT) == window;
}

// ---- Dialogs built for the tests ----------------------------------------------

constexpr HMODULE kTestModule = 7;
constexpr ULONG kControlsDialog = 500;
constexpr ULONG kMleText = 506, kSlider = 507, kCombo = 508, kContainer = 509;

const DialogTemplate* ControlsTemplate() {
  static constexpr ULONG kVisible = WS_VISIBLE;
  static const DialogItem items[] = {
      {WC_BUTTON, 501, 8, 180, 120, 10, "I ~agree",
       kVisible | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
      {WC_STATIC, 502, 8, 140, 120, 36, "Type", kVisible | WS_GROUP | SS_GROUPBOX},
      {WC_BUTTON, 503, 14, 156, 100, 10, "~Express",
       kVisible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
      {WC_BUTTON, 504, 14, 145, 100, 10, "~Custom", kVisible | BS_AUTORADIOBUTTON},
      {WC_ENTRYFIELD, 505, 8, 124, 120, 10, "", kVisible | WS_TABSTOP | WS_GROUP | ES_MARGIN,
       nullptr, 40},
      {WC_MLE, kMleText, 140, 120, 150, 70, "",
       kVisible | WS_TABSTOP | MLS_READONLY | MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER},
      {WC_SLIDER, kSlider, 8, 105, 120, 12, "", kVisible | SLS_READONLY | SLS_RIBBONSTRIP, nullptr,
       0, 11},
      {WC_COMBOBOX, kCombo, 8, 40, 120, 60, "", kVisible | WS_TABSTOP | CBS_DROPDOWNLIST},
      {WC_CONTAINER, kContainer, 140, 40, 150, 75, "",
       kVisible | WS_TABSTOP | CCS_READONLY | CCS_SINGLESEL},
      {WC_STATIC, 510, 300, 40, 40, 150, "#316", kVisible | SS_BITMAP},
      {WC_STATIC, 511, 140, 195, 150, 10, "Every control of the layer",
       kVisible | SS_TEXT | DT_CENTER | DT_VCENTER, "9.WarpSans Bold"},
      {WC_STATIC, 512, 8, 25, 120, 10, "Right-aligned text", kVisible | SS_TEXT | DT_RIGHT},
      {WC_STATIC, 513, 300, 195, 20, 16, "#261", kVisible | SS_ICON},
      {WC_BUTTON, DID_OK, 8, 5, 50, 14, "~Finish", kVisible | WS_TABSTOP | WS_GROUP | BS_DEFAULT},
      {WC_BUTTON, DID_CANCEL, 62, 5, 50, 14, "Cancel", kVisible | WS_TABSTOP},
  };
  static const DialogTemplate dialog{kControlsDialog,
                                     20,
                                     20,
                                     350,
                                     210,
                                     "Controls",
                                     FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
                                     WS_VISIBLE,
                                     "9.WarpSans",
                                     items};
  return &dialog;
}

constexpr ULONG kPicturesDialog = 520;
constexpr ULONG kPicture = 521, kTwoLineBox = 522;
constexpr char kLongLabel[] = "I have read and agree to the terms of this license agreement.";

// A bitmap control wider and lower than its picture (bitmap 316, 100 x 275 pixels), and a check
// box two lines high whose label needs both lines.
const DialogTemplate* PicturesTemplate() {
  static constexpr ULONG kVisible = WS_VISIBLE;
  static const DialogItem items[] = {
      {WC_STATIC, kPicture, 8, 20, 80, 100, "#316", kVisible | WS_GROUP | SS_BITMAP},
      {WC_BUTTON, kTwoLineBox, 100, 60, 120, 18, kLongLabel,
       kVisible | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
      {WC_BUTTON, DID_OK, 100, 5, 50, 14, "OK", kVisible | WS_TABSTOP | WS_GROUP | BS_DEFAULT},
  };
  static const DialogTemplate dialog{kPicturesDialog,
                                     20,
                                     20,
                                     240,
                                     130,
                                     "Pictures",
                                     FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
                                     WS_VISIBLE,
                                     "9.WarpSans",
                                     items};
  return &dialog;
}

struct FolderRecord {
  RECORDCORE core;
  HPOINTER icon;
  char* name;
};

std::atomic<ULONG> gEnteredRecords{0};
std::mutex gEnteredMu;
std::string gEnteredName;  // the record of the last CN_ENTER, under gEnteredMu

std::string EnteredName() {
  std::lock_guard<std::mutex> lock(gEnteredMu);
  return gEnteredName;
}
std::atomic<int> gComboSelections{0};

MRESULT ControlsProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      static const std::string text = [] {
        std::string t;
        for (int i = 1; i <= 30; ++i)
          t += "Line " + std::to_string(i) + " of a licence text that is long enough to wrap.\n";
        return t;
      }();
      static char buffer[64];
      HWND mle = WinWindowFromID(dlg, kMleText);
      WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), sizeof buffer);
      IPT at = -1;
      for (size_t i = 0; i < text.size(); i += sizeof buffer) {
        size_t n = std::min(sizeof buffer, text.size() - i);
        std::memcpy(buffer, text.data() + i, n);
        WinSendMsg(mle, MLM_IMPORT, MPFROMP(&at), n);
      }
      HWND slider = WinWindowFromID(dlg, kSlider);
      WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                 MPFROMSHORT(4));
      HWND combo = WinWindowFromID(dlg, kCombo);
      for (PCSZ item : {"c: OS/2", "d: DATA", "e: APPS"})
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(item));
      WinSendMsg(combo, LM_SELECTITEM, 0, TRUE);

      HWND cnr = WinWindowFromID(dlg, kContainer);
      auto* fields =
          static_cast<FIELDINFO*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, 2, 0)));
      fields->pTitleData = const_cast<char*>("Icon");
      fields->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
      fields->offStruct = offsetof(FolderRecord, icon);
      fields->pNextFieldInfo->pTitleData = const_cast<char*>("Name");
      fields->pNextFieldInfo->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
      fields->pNextFieldInfo->offStruct = offsetof(FolderRecord, name);
      FIELDINFOINSERT fi{sizeof fi, reinterpret_cast<PFIELDINFO>(CMA_FIRST), FALSE, 2};
      WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(fields), MPFROMP(&fi));
      CNRINFO info{};
      info.flWindowAttr = CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES;
      info.slBitmapOrIcon = {15, 15};
      WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), CMA_FLWINDOWATTR | CMA_SLBITMAPORICON);
      static char names[3][8] = {"..", "OS2", "VORN"};
      auto* first = static_cast<FolderRecord*>(PVOIDFROMMR(
          WinSendMsg(cnr, CM_ALLOCRECORD, sizeof(FolderRecord) - sizeof(RECORDCORE), 3)));
      HPOINTER folder = WinLoadPointer(HWND_DESKTOP, 0, 381);
      auto* r = first;
      for (char* name : names) {
        r->core.pszName = r->core.pszIcon = r->core.pszText = r->name = name;
        r->icon = folder;
        r = reinterpret_cast<FolderRecord*>(r->core.preccNextRecord);
      }
      RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 3};
      WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
      WinSendMsg(dlg, WM_SETICON, WinLoadPointer(HWND_DESKTOP, 0, 261), 0);
      return FALSE;
    }
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == CN_ENTER) {
        const auto* n = static_cast<const NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
        {
          std::lock_guard<std::mutex> lock(gEnteredMu);
          gEnteredName = n->pRecord ? n->pRecord->pszName : "";
        }
        ++gEnteredRecords;
      }
      if (SHORT1FROMMP(mp1) == kCombo && SHORT2FROMMP(mp1) == CBN_LBSELECT) ++gComboSelections;
      return 0;
    default:
      return WinDefDlgProc(dlg, msg, mp1, mp2);
  }
}

// Dialog 269 with a title of the test's own (so that xdotool finds this one) and the message set as
// the overwrite prompt sets it.
std::string gOverwriteTitle;
MRESULT OverwriteProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinSetWindowText(dlg, gOverwriteTitle.c_str());
    WinSetDlgItemText(dlg, 270,
                      "File \"C:\\VORN\\DRIVERS\\VORNGRAD.DLL\" has a newer modification time. "
                      "Overwrite?");
    return FALSE;
  }
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

class X11DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = x11_tests::SkipReason();
    if (!skip_.empty()) return;
    pm::testing::UseTestMachine();
    quarix::RegisterInstallerResources();
    static const DialogTemplate dialogs[] = {*ControlsTemplate(), *PicturesTemplate()};
    static const ResourceModule module{dialogs, {}, {}};
    RegisterResources(kTestModule, &module);
    std::string error;
    attached_ = AttachX11Display(TestDisplay(), &error);
    attachError_ = error;
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(attached_) << attachError_;
  }

  static std::string skip_, attachError_;
  static bool attached_;
};
std::string X11DisplayTest::skip_, X11DisplayTest::attachError_;
bool X11DisplayTest::attached_ = false;

// Given the X server, the layer should take its screen size and the dialog font's metrics from it
// rather than keep its defaults.
TEST_F(X11DisplayTest, ScreenAndFontFromTheXServer) {
  RunResult geometry = Xdotool({"getdisplaygeometry"});
  std::stringstream in(geometry.out);
  int width = 0, height = 0;
  in >> width >> height;
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), width);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), height);
  LONG charWidth = DialogUnitsToPixelsX(4), lineHeight = DialogUnitsToPixelsY(8);
  EXPECT_FALSE(charWidth == 8 && lineHeight == 16) << "the defaults, not a measured font";
  EXPECT_GE(charWidth, 4);
  EXPECT_LE(charWidth, 12);
  EXPECT_GE(lineHeight, 10);
  EXPECT_LE(lineHeight, 24);
}

// Given the overwrite prompt, Enter, Esc, Tab, Shift+Tab, the arrow keys, Space and mnemonics
// should end it with the button a user means.
TEST_F(X11DisplayTest, OverwritePromptAnsweredWithTheKeyboard) {
  struct Case {
    std::vector<std::string> keys;
    ULONG expected;
  } cases[] = {
      {{"Return"}, 265},                // the default button, Yes
      {{"n"}, 266},                     // mnemonic of No
      {{"alt+a"}, 268},                 // mnemonic with Alt: All
      {{"Tab", "Tab", "Return"}, 268},  // Yes, No, All: Enter on the focused button
      {{"shift+Tab", "space"}, 267},    // backward from Yes wraps to Cancel
      {{"Right", "Return"}, 266},       // arrows move within the group of buttons
      {{"Escape"}, DID_CANCEL},         // the default procedure's cancel
  };
  int round = 0;
  for (const Case& c : cases) {
    gOverwriteTitle = "Overwrite " + std::to_string(++round);
    ModalRun run(
        [] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, OverwriteProc, 0, 269, nullptr); });
    HWND dlg = pm::testing::WaitForDialog(269);
    ASSERT_NE(dlg, NULLHANDLE);
    // The display gives the prompt its first focus, Yes, as PM does.
    ASSERT_TRUE(
        WaitUntil([&] { return WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg, 265); }));
    std::string window = XWindow(gOverwriteTitle);
    if (round == 1) Screenshot("overwrite-prompt");
    PressKeys(window, c.keys);
    std::optional<ULONG> result = run.Result();
    ASSERT_TRUE(result.has_value()) << "keys did not end the dialog: " << c.keys.front();
    EXPECT_EQ(*result, c.expected) << c.keys.front();
  }
}

// Dialog 269 that shows itself while WM_INITDLG still runs, as the wizard's pages do, and disables
// Yes only once its X window is up.
std::string gEarlyTitle;
MRESULT ShownEarlyProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinSetWindowText(dlg, gEarlyTitle.c_str());
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
    XWindow(gEarlyTitle);
    WinEnableWindow(WinWindowFromID(dlg, 265), FALSE);
    return FALSE;
  }
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// Given a dialog that is on the screen before its procedure has finished setting it up, the first
// focus should go where the finished dialog allows: not to the button it disabled meanwhile.
TEST_F(X11DisplayTest, FirstFocusOnceTheDialogRuns) {
  gEarlyTitle = "Shown early";
  pm::testing::FocusLog log;
  ModalRun run(
      [] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ShownEarlyProc, 0, 269, nullptr); });
  HWND dlg = pm::testing::WaitForDialog(269);
  ASSERT_NE(dlg, NULLHANDLE);
  ASSERT_TRUE(WaitUntil([&] { return WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg, 266); }));
  EXPECT_EQ(log.ids(), std::vector<ULONG>{266});
  PressKeys(XWindow(gEarlyTitle), {"Return"});  // the focused push button, No
  std::optional<ULONG> result = run.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 266u);
}

// Given message boxes of several styles, keys and clicks should answer them with the button's MBID.
TEST_F(X11DisplayTest, MessageBoxesAnsweredWithKeysAndClicks) {
  const std::string question =
      "The installation of Marowin VORN Graphics is complete. Do you want to restart the system "
      "now?";
  // The longest message of the installer: the box grows to hold every line.
  const std::string notice =
      "No PCI display device has been detected in your system. Non-PCI display devices cannot be "
      "automatically detected during the installation process.  Marowin VORN Graphics supports "
      "most non-PCI devices, but you will need to complete the Marowin VORN Graphics installation "
      "to determine if your graphics chip is fully supported.";
  struct Case {
    ULONG style;
    std::vector<std::string> keys;  // empty: click the button `click`
    ULONG click;
    ULONG expected;
    const std::string* text = nullptr;  // the question when null
  } cases[] = {
      {MB_OK | MB_INFORMATION, {"Return"}, 0, MBID_OK, &notice},
      {MB_YESNO | MB_ICONQUESTION, {"Return"}, 0, MBID_YES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_WARNING, {"Return"}, 0, MBID_NO},
      {MB_YESNOCANCEL | MB_ERROR, {"c"}, 0, MBID_CANCEL},
      {MB_OKCANCEL | MB_INFORMATION, {"Escape"}, 0, MBID_CANCEL},
      {MB_RETRYCANCEL, {"Tab", "Return"}, 0, MBID_CANCEL},
      {MB_OK | MB_INFORMATION, {}, MBID_OK, MBID_OK},
      {MB_YESNO, {}, MBID_NO, MBID_NO},
  };
  int round = 0;
  for (const Case& c : cases) {
    std::string title = "Question " + std::to_string(++round);
    ModalRun run([&] {
      const std::string& text = c.text ? *c.text : question;
      return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title.c_str(), 0,
                           c.style | MB_MOVEABLE);
    });
    HWND box = pm::testing::WaitForMessageBox();
    ASSERT_NE(box, NULLHANDLE);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(box); }));
    std::string window = XWindow(title);
    if (round <= 2) Screenshot("message-box-" + std::to_string(round));
    if (c.keys.empty()) {
      Click(WinWindowFromID(box, c.click));
    } else {
      PressKeys(window, c.keys);
    }
    std::optional<ULONG> result = run.Result();
    ASSERT_TRUE(result.has_value()) << title;
    EXPECT_EQ(*result, c.expected) << title;
  }
}

// Given a dialog with every kind of control, clicks, typing, mnemonics, the list of a drop-down and
// the records of a container should reach the layer as a user's actions do.
TEST_F(X11DisplayTest, EveryControlTakesInput) {
  gEnteredRecords = 0;
  gComboSelections = 0;
  ModalRun run([] {
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ControlsProc, kTestModule, kControlsDialog,
                     nullptr);
  });
  HWND dlg = pm::testing::WaitForDialog(kControlsDialog);
  ASSERT_NE(dlg, NULLHANDLE);
  gComboSelections = 0;  // the dialog's own first selection does not count
  ASSERT_TRUE(WaitUntil([&] { return FocusIn(dlg); }));
  std::string window = XWindow("Controls");
  auto view = [](HWND h) {
    ControlView v;
    QueryControlView(h, &v);
    return v;
  };
  auto text = [](HWND h) {
    WindowInfo info;
    QueryWindowInfo(h, &info);
    return info.text;
  };
  Screenshot("controls");

  HWND agree = WinWindowFromID(dlg, 501);
  Click(agree);
  EXPECT_TRUE(WaitUntil([&] { return view(agree).check == 1; })) << "check box not checked";

  // The focus is on the check box, which takes no typing: "c" is a mnemonic.
  PressKeys(window, {"c"});
  HWND express = WinWindowFromID(dlg, 503), custom = WinWindowFromID(dlg, 504);
  EXPECT_TRUE(WaitUntil([&] { return view(custom).check == 1 && view(express).check == 0; }));

  HWND entry = WinWindowFromID(dlg, 505);
  Click(entry);
  ASSERT_TRUE(WaitUntil([&] { return WinQueryFocus(HWND_DESKTOP) == entry; }));
  RunResult typed = Xdotool({"type", "--delay", "40", "D:\\APPS"});
  EXPECT_EQ(typed.exitCode, 0) << typed.err;
  EXPECT_TRUE(WaitUntil([&] { return text(entry) == "D:\\APPS"; })) << text(entry);

  // The drop-down list opens on a click; Down and Enter choose the next item.
  HWND combo = WinWindowFromID(dlg, kCombo);
  WindowInfo comboInfo;
  QueryWindowInfo(combo, &comboInfo);
  Click(combo, 1, std::make_pair(comboInfo.cx / 2, 6));
  Screenshot("controls-dropdown");
  PressKeys(window, {"Down", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return view(combo).selected == 1 && text(combo) == "d: DATA"; }))
      << text(combo);
  EXPECT_EQ(gComboSelections, 1);

  // A double click on the second record opens it; Down then Enter opens the third.
  HWND cnr = WinWindowFromID(dlg, kContainer);
  int line = DialogUnitsToPixelsY(8);
  int rowPitch = std::max<int>(line, 15) + 2;  // a line or a 15-pixel icon, and a gap
  int firstRow = 2 + line + 4;                 // below the border and the titles
  Click(cnr, 2, std::make_pair(60, firstRow + rowPitch + rowPitch / 2));
  EXPECT_TRUE(WaitUntil([] { return gEnteredRecords == 1; }));
  EXPECT_EQ(EnteredName(), "OS2");
  PressKeys(window, {"Down", "Return"});
  EXPECT_TRUE(WaitUntil([] { return gEnteredRecords == 2; }));
  EXPECT_EQ(EnteredName(), "VORN");
  EXPECT_EQ(view(cnr).records.at(2).attr & CRA_CURSORED, CRA_CURSORED);

  Screenshot("controls-used");
  PressKeys(window, {"alt+f"});
  std::optional<ULONG> result = run.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, DID_OK);
}

// The rectangle of a dialog's control in the dialog's X window (origin top left).
struct Box {
  int x, y, w, h;
};
Box ControlBox(HWND dlg, ULONG id) {
  WindowInfo d, c;
  EXPECT_TRUE(QueryWindowInfo(dlg, &d));
  EXPECT_TRUE(QueryWindowInfo(WinWindowFromID(dlg, id), &c));
  return {c.x, d.cy - (c.y + c.cy), c.cx, c.cy};
}

// Given a picture smaller than its control in one direction and larger in the other, it should be
// drawn at its own size from the control's top left corner (not stretched to the control, which
// would change its proportions and cover what stands beside it); given a check box two lines high,
// its label should be wrapped onto both lines.
TEST_F(X11DisplayTest, PicturesUnscaledAndTwoLineLabelsWrapped) {
  ModalRun run([] {
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, kTestModule, kPicturesDialog,
                     nullptr);
  });
  HWND dlg = pm::testing::WaitForDialog(kPicturesDialog);
  ASSERT_NE(dlg, NULLHANDLE);
  ASSERT_TRUE(WaitUntil([&] { return FocusIn(dlg); }));
  std::string window = XWindow("Pictures");
  Screenshot("pictures");
  const BitmapResource* bitmap = FindBitmap(0, 316);
  ASSERT_NE(bitmap, nullptr);
  Box picture = ControlBox(dlg, kPicture);
  ASSERT_GT(picture.w, bitmap->cx + 10) << "the control must be wider than the picture";
  ASSERT_LT(picture.h, bitmap->cy) << "and lower";
  Box label = ControlBox(dlg, kTwoLineBox);
  int line = DialogUnitsToPixelsY(8);
  ASSERT_GE(label.h, 2 * line);

  // The picture's pixel at (px, py) from its top left corner.
  auto source = [&](int px, int py) { return bitmap->pixel(px, bitmap->cy - 1 - py) & 0xFFFFFF; };
  // The rows of the label's text that hold dark pixels (right of the box).
  auto inkRows = [&](const x11_tests::Image& image) {
    int first = -1, last = -1;
    for (int y = label.y; y < label.y + label.h; ++y) {
      for (int x = label.x + 20; x < label.x + label.w; ++x) {
        uint32_t p = image.At(x, y);
        if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) {
          if (first < 0) first = y;
          last = y;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  };
  x11_tests::Image image;
  std::string error;
  // The display draws soon after the window appears; wait for the picture rather than a time.
  bool drawn = WaitUntil([&] {
    return x11_tests::GrabWindow(window, &image, &error) && image.width > picture.x + picture.w &&
           image.At(picture.x + 2, picture.y + 2) == source(2, 2);
  });
  ASSERT_TRUE(drawn) << error;
  for (auto [px, py] : {std::pair{2, 2}, {bitmap->cx - 3, 5}, {50, picture.h - 3}}) {
    EXPECT_EQ(image.At(picture.x + px, picture.y + py), source(px, py)) << px << "," << py;
  }
  // Beside the picture, inside its control: the dialog's face.
  EXPECT_EQ(image.At(picture.x + bitmap->cx + 5, picture.y + 5),
            image.At(picture.x - 2, picture.y + 5));
  EXPECT_GT(inkRows(image), line + 2) << "one line of text only";

  PressKeys(window, {"Return"});
  std::optional<ULONG> result = run.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, DID_OK);
}

// A standard window's client: closing ends the thread's loop.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Given a standard frame with a sizing border, minimize and maximize buttons and a system menu, the
// user should maximize and restore it, size and move it by dragging, and close it from the system
// menu.
TEST_F(X11DisplayTest, FrameWindowSizedMovedMaximizedAndClosed) {
  std::atomic<HWND> frame{NULLHANDLE};
  ModalRun run([&] {
    WinRegisterClass(0, "X11TEST", ClientProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
    HWND client = NULLHANDLE;
    HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "X11TEST", "readme.txt", 0, 0, 0, &client);
    WinSetWindowPos(f, HWND_TOP, 100, 200, 420, 300, SWP_MOVE | SWP_SIZE);
    WinCreateWindow(f, WC_MLE, "The release notes.",
                    WS_VISIBLE | MLS_READONLY | MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER, 20, 20,
                    380, 240, f, HWND_TOP, 999, nullptr, nullptr);
    WinSendMsg(f, WM_SETICON, WinLoadPointer(HWND_DESKTOP, 0, 261), 0);
    WinShowWindow(f, TRUE);
    frame = f;
    QMSG qmsg;
    while (WinGetMsg(0, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(0, &qmsg);
    WinDestroyWindow(f);
    return ULONG{1};
  });
  ASSERT_TRUE(WaitUntil([&] { return frame != NULLHANDLE && WinIsWindowVisible(frame); }));
  XWindow("readme.txt");
  auto pos = [&] {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    return swp;
  };
  Screenshot("frame");
  HWND bar = WinWindowFromID(frame, FID_TITLEBAR);
  WindowInfo barInfo;
  QueryWindowInfo(bar, &barInfo);

  // Sizing: the right border, 60 pixels to the right.
  SWP before = pos();
  Drag(ScreenPoint(frame, std::make_pair(before.cx - 2, before.cy / 2)), 60, 0);
  EXPECT_TRUE(WaitUntil([&] { return pos().cx == before.cx + 60; })) << pos().cx;
  EXPECT_EQ(pos().x, before.x);

  // Moving by the title: 40 right and 30 down (the layer's y grows upward).
  before = pos();
  Drag(ScreenPoint(bar, std::make_pair(barInfo.cx / 2, barInfo.cy / 2)), 40, 30);
  EXPECT_TRUE(WaitUntil([&] { return pos().x == before.x + 40 && pos().y == before.y - 30; }))
      << pos().x << "," << pos().y;

  // The maximize button is the rightmost of the title bar.
  QueryWindowInfo(bar, &barInfo);
  Click(bar, 1, std::make_pair(barInfo.cx - barInfo.cy / 2, barInfo.cy / 2));
  ASSERT_TRUE(WaitUntil([&] { return (pos().fl & SWP_MAXIMIZE) != 0; }));
  EXPECT_EQ(pos().cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) +
                          2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
  Screenshot("frame-maximized");
  before = pos();
  QueryWindowInfo(bar, &barInfo);
  Click(bar, 1, std::make_pair(barInfo.cx - barInfo.cy / 2, barInfo.cy / 2));
  EXPECT_TRUE(WaitUntil([&] { return (pos().fl & SWP_MAXIMIZE) == 0 && pos().cx < before.cx; }));

  // A double click on the system menu closes the window.
  QueryWindowInfo(bar, &barInfo);
  Click(bar, 2, std::make_pair(barInfo.cy / 2, barInfo.cy / 2));
  std::optional<ULONG> result = run.Result();
  ASSERT_TRUE(result.has_value()) << "the frame was not closed";
  EXPECT_EQ(*result, 1u);
}

}  // namespace
}  // namespace quarix_display
