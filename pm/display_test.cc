// What displays read: control views, the frame and message-box facts of a window, the screen size a
// display sets, and the events that tell a display to draw again.
#include "pm/display.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/pm.h"
#include "testing/window_system.h"

namespace pm {
namespace {

using testing::ThreadQueue;
using testing::UserThread;
using testing::WaitForMessageBox;

// Records the windows that were reported as needing a redraw.
class InvalidationLog : public Observer {
 public:
  InvalidationLog() { AddObserver(this); }
  ~InvalidationLog() override { RemoveObserver(this); }
  void OnEvent(const Event& e) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (e.kind == EventKind::kInvalidated) hwnds_.push_back(e.hwnd);
  }
  size_t CountFor(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mu_);
    size_t n = 0;
    for (HWND h : hwnds_) n += h == hwnd;
    return n;
  }

 private:
  std::mutex mu_;
  std::vector<HWND> hwnds_;
};

ControlView ViewOf(HWND hwnd) {
  ControlView view;
  EXPECT_TRUE(QueryControlView(hwnd, &view));
  return view;
}

class DisplayViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::UseTestMachine(); }
  void SetUp() override {
    owner_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr,
                             nullptr);
    ASSERT_NE(owner_, NULLHANDLE);
  }
  void TearDown() override { WinDestroyWindow(owner_); }

  HWND Make(PCSZ cls, ULONG id, ULONG style, PCSZ text = "", void* data = nullptr) {
    HWND h = WinCreateWindow(owner_, cls, text, WS_VISIBLE | style, 0, 0, 212, 20, owner_,
                             HWND_BOTTOM, id, data, nullptr);
    EXPECT_NE(h, NULLHANDLE);
    return h;
  }

  ThreadQueue queue_;
  HWND owner_ = 0;
};

// Given buttons of each kind, the view should follow the check state that clicks and BM_SETCHECK
// leave, radio buttons of one group included.
TEST_F(DisplayViewTest, ButtonsShowTheirCheckState) {
  HWND box = Make(WC_BUTTON, 10, BS_AUTOCHECKBOX, "~Box");
  HWND r1 = Make(WC_BUTTON, 11, BS_AUTORADIOBUTTON | WS_GROUP, "One");
  HWND r2 = Make(WC_BUTTON, 12, BS_AUTORADIOBUTTON, "Two");
  HWND push = Make(WC_BUTTON, 13, BS_PUSHBUTTON | WS_GROUP, "Go");
  struct Step {
    HWND target;
    ULONG msg;
    MPARAM mp1;
    USHORT box, r1, r2;
  } steps[] = {
      {box, BM_CLICK, 0, 1, 0, 0}, {r1, BM_CLICK, 0, 1, 1, 0},    {r2, BM_CLICK, 0, 1, 0, 1},
      {box, BM_CLICK, 0, 0, 0, 1}, {r1, BM_SETCHECK, 1, 0, 1, 1},  // BM_SETCHECK alone leaves the
                                                                   // group as it is
  };
  for (const Step& s : steps) {
    WinSendMsg(s.target, s.msg, s.mp1, 0);
    EXPECT_EQ(ViewOf(box).check, s.box);
    EXPECT_EQ(ViewOf(r1).check, s.r1);
    EXPECT_EQ(ViewOf(r2).check, s.r2);
  }
  WinSendMsg(push, BM_SETHILITE, TRUE, 0);
  EXPECT_TRUE(ViewOf(push).hilite);
  WinSendMsg(push, BM_SETHILITE, FALSE, 0);
  EXPECT_FALSE(ViewOf(push).hilite);
}

// Given a change of a control's state, a display should hear of it once; a message that changes
// nothing reports nothing.
TEST_F(DisplayViewTest, ChangedViewsAreReported) {
  HWND box = Make(WC_BUTTON, 10, BS_AUTOCHECKBOX, "Box");
  InvalidationLog log;
  WinSendMsg(box, BM_SETCHECK, 1, 0);
  size_t afterChange = log.CountFor(box);
  EXPECT_GE(afterChange, 1u);
  HWND combo = Make(WC_COMBOBOX, 20, CBS_DROPDOWNLIST);
  WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP("c:"));
  EXPECT_EQ(log.CountFor(combo), 1u);
  // The same check again: the view is unchanged, only the button's own invalidation is reported.
  WinSendMsg(box, BM_SETCHECK, 1, 0);
  EXPECT_EQ(log.CountFor(box), afterChange + 1);
}

// Given entry fields, multi-line edit controls, sliders and statics, the view should carry what
// they draw with.
TEST_F(DisplayViewTest, EntryMleSliderAndStatics) {
  ENTRYFDATA entryData{sizeof(ENTRYFDATA), 400, 0, 0};
  HWND entry = Make(WC_ENTRYFIELD, 367, ES_AUTOSCROLL | ES_MARGIN, "c:\\VORN", &entryData);
  EXPECT_EQ(ViewOf(entry).textLimit, 400);
  EXPECT_FALSE(ViewOf(entry).readOnly);
  WinSendMsg(entry, EM_SETREADONLY, TRUE, 0);
  WinSendMsg(entry, EM_SETTEXTLIMIT, 12, 0);
  EXPECT_TRUE(ViewOf(entry).readOnly);
  EXPECT_EQ(ViewOf(entry).textLimit, 12);
  EXPECT_EQ(ViewOf(Make(WC_ENTRYFIELD, 368, 0)).textLimit, kDefaultEntryFieldLimit);

  HWND mle = Make(WC_MLE, 360, MLS_READONLY | MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER);
  EXPECT_TRUE(ViewOf(mle).readOnly);
  EXPECT_TRUE(ViewOf(mle).wordWrap);
  WinSendMsg(mle, MLM_SETWRAP, FALSE, 0);
  WinSendMsg(mle, MLM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(ViewOf(mle).wordWrap);
  EXPECT_FALSE(ViewOf(mle).readOnly);

  SLDCDATA sliderData{sizeof(SLDCDATA), 11, 0, 0, 0};
  HWND slider = Make(WC_SLIDER, 369, SLS_READONLY | SLS_RIBBONSTRIP, "", &sliderData);
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
             MPFROMSHORT(150));
  EXPECT_EQ(ViewOf(slider).sliderArm, 150);
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
             MPFROMSHORT(5));
  EXPECT_EQ(ViewOf(slider).sliderArm, 100);  // half of the 200-pixel shaft

  HWND text = Make(WC_STATIC, 356, SS_TEXT | DT_WORDBREAK, "Hello");
  EXPECT_EQ(ViewOf(text), ControlView{});
  HWND icon = Make(WC_STATIC, 357, SS_ICON, "#1");
  WinSendMsg(icon, SM_SETHANDLE, 42, 0);
  EXPECT_EQ(ViewOf(icon).staticHandle, 42u);
}

// Given a drop-down list, the view should list the items in order and follow the selection through
// inserts and deletes.
TEST_F(DisplayViewTest, ComboBoxItemsAndSelection) {
  HWND combo = Make(WC_COMBOBOX, 368, CBS_DROPDOWNLIST);
  auto insert = [&](SHORT where, PCSZ text) {
    WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(where)), MPFROMP(text));
  };
  insert(LIT_END, "d: DATA");
  insert(LIT_SORTASCENDING, "c: OS/2");
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  EXPECT_EQ(ViewOf(combo).items, (std::vector<std::string>{"c: OS/2", "d: DATA"}));
  EXPECT_EQ(ViewOf(combo).selected, 1);
  insert(0, "a: FLOPPY");
  EXPECT_EQ(ViewOf(combo).selected, 2);
  WinSendMsg(combo, LM_DELETEITEM, MPFROMSHORT(2), 0);
  EXPECT_EQ(ViewOf(combo).selected, LIT_NONE);
  WinSendMsg(combo, LM_DELETEALL, 0, 0);
  EXPECT_TRUE(ViewOf(combo).items.empty());
}

struct DirectoryRecord {
  RECORDCORE core;
  HPOINTER icon;
  char* name;
  ULONG size;
};

// Given columns of an icon, a name and a number, and records with those fields, the view should
// hold each record's cells in column order, the record's emphasis, and nothing for a column whose
// offset lies outside the record.
TEST_F(DisplayViewTest, ContainerColumnsAndRecords) {
  HWND cnr = Make(WC_CONTAINER, 366, CCS_READONLY | CCS_SINGLESEL);
  auto* fields =
      static_cast<FIELDINFO*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, 4, 0)));
  ASSERT_NE(fields, nullptr);
  FIELDINFO* f[4] = {fields, fields->pNextFieldInfo, fields->pNextFieldInfo->pNextFieldInfo,
                     fields->pNextFieldInfo->pNextFieldInfo->pNextFieldInfo};
  f[0]->pTitleData = const_cast<char*>("Icon");
  f[0]->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR;
  f[0]->offStruct = offsetof(DirectoryRecord, icon);
  f[1]->pTitleData = const_cast<char*>("Name");
  f[1]->flData = CFA_STRING | CFA_LEFT;
  f[1]->offStruct = offsetof(DirectoryRecord, name);
  f[2]->pTitleData = const_cast<char*>("Size");
  f[2]->flData = CFA_ULONG | CFA_RIGHT;
  f[2]->offStruct = offsetof(DirectoryRecord, size);
  f[3]->pTitleData = const_cast<char*>("Beyond");
  f[3]->flData = CFA_STRING;
  f[3]->offStruct = sizeof(DirectoryRecord) + 64;
  FIELDINFOINSERT fi{sizeof(FIELDINFOINSERT), reinterpret_cast<PFIELDINFO>(CMA_FIRST), FALSE, 4};
  ASSERT_EQ(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(fields), MPFROMP(&fi)), 4u);
  CNRINFO info{};
  info.flWindowAttr = CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES;
  info.slBitmapOrIcon = {15, 15};
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), CMA_FLWINDOWATTR | CMA_SLBITMAPORICON);

  static char names[2][8] = {"..", "OS2"};
  size_t extra = sizeof(DirectoryRecord) - sizeof(RECORDCORE);
  auto* first =
      static_cast<DirectoryRecord*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, extra, 2)));
  ASSERT_NE(first, nullptr);
  auto* second = reinterpret_cast<DirectoryRecord*>(first->core.preccNextRecord);
  first->name = names[0];
  first->icon = 7;
  first->size = 0;
  second->name = names[1];
  second->icon = 8;
  second->size = 4096;
  RECORDINSERT ri{
      sizeof(RECORDINSERT), reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 2};
  ASSERT_EQ(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri)), 2u);
  WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(second),
             MPFROM2SHORT(TRUE, CRA_CURSORED | CRA_SELECTED));

  ControlView view = ViewOf(cnr);
  EXPECT_EQ(view.containerAttr, CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES);
  EXPECT_EQ(view.iconCx, 15);
  ASSERT_EQ(view.columns.size(), 4u);
  EXPECT_EQ(view.columns[1].title, "Name");
  EXPECT_EQ(view.columns[2].flData, CFA_ULONG | CFA_RIGHT);
  ASSERT_EQ(view.records.size(), 2u);
  EXPECT_EQ(view.records[0].record, &first->core);
  EXPECT_EQ(view.records[0].texts, (std::vector<std::string>{"", "..", "0", ""}));
  EXPECT_EQ(view.records[1].texts, (std::vector<std::string>{"", "OS2", "4096", ""}));
  EXPECT_EQ(view.records[1].icons, (std::vector<HPOINTER>{8, 0, 0, 0}));
  EXPECT_EQ(view.records[0].attr, 0u);
  EXPECT_EQ(view.records[1].attr, CRA_CURSORED | CRA_SELECTED);

  WinSendMsg(cnr, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
  EXPECT_TRUE(ViewOf(cnr).records.empty());
}

// Given a display that knows the screen, the system values should report its size until it is
// cleared; then the machine's setting holds again.
TEST_F(DisplayViewTest, ScreenSizeFromTheDisplay) {
  LONG machineCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG machineCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  SetScreenSize(1600, 900);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1600);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 900);
  SWP desktop;
  ASSERT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &desktop));
  EXPECT_EQ(desktop.cx, 1600);
  SetScreenSize(0, 0);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), machineCx);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), machineCy);
}

// Given message boxes with and without an icon, the window should tell its style and frame flags,
// and the text should stand right of the icon's room, tall enough for its words wrapped at the
// average character width.
TEST_F(DisplayViewTest, MessageBoxStyleIconRoomAndWrappedLines) {
  SetDialogFontMetrics(8, 16);  // 8 pixels a character, 16 a line
  LONG pointer = WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER);
  struct Case {
    ULONG style;
    std::string text;
    LONG textX, lines;
  } cases[] = {
      {MB_OK, "Short", 20, 1},
      {MB_OK | MB_INFORMATION, "Short", 20 + pointer + 10, 2},  // as tall as the icon
      {MB_OK, "One\nTwo\nThree", 20, 3},
      // 280 pixels hold 35 characters: the third word does not fit on line one.
      {MB_OK, std::string(20, 'a') + " " + std::string(10, 'b') + " " + std::string(10, 'c'), 20,
       2},
      // A word longer than a line is broken.
      {MB_OK, std::string(80, 'x'), 20, 3},
  };
  for (const Case& c : cases) {
    WindowInfo box, text;
    UserThread user([&] {
      HWND h = WaitForMessageBox();
      ASSERT_NE(h, NULLHANDLE);
      QueryWindowInfo(h, &box);
      for (HWND child : ChildWindows(h)) {
        WindowInfo info;
        if (QueryWindowInfo(child, &info) && info.className == WC_STATIC) text = info;
      }
      WinSendMsg(WinWindowFromID(h, MBID_OK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, c.text.c_str(), "Caption", 0, c.style),
              MBID_OK);
    EXPECT_EQ(box.messageBoxStyle, c.style) << c.text;
    EXPECT_EQ(box.frameFlags, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    EXPECT_EQ(text.x, c.textX) << c.text;
    EXPECT_EQ(text.x + text.cx, box.cx - 20) << c.text;
    EXPECT_EQ(text.cy, c.lines * 16) << c.text;
  }
}

// Given a frame that is maximized and restored, its window facts should say so.
TEST_F(DisplayViewTest, MaximizedFrame) {
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Viewer", 0, 0, 0, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WindowInfo info;
  ASSERT_TRUE(QueryWindowInfo(frame, &info));
  EXPECT_EQ(info.frameFlags, flags);
  EXPECT_FALSE(info.maximized);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
  ASSERT_TRUE(QueryWindowInfo(frame, &info));
  EXPECT_TRUE(info.maximized);
  WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 100, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(QueryWindowInfo(frame, &info));
  EXPECT_FALSE(info.maximized);
  WinDestroyWindow(frame);
}

// Given focus moves between controls, each change should be reported once with the window's id,
// and neither a focus given again to the same window nor a window that does not exist reported.
TEST_F(DisplayViewTest, FocusChangesAreReported) {
  HWND first = Make(WC_BUTTON, 21, BS_PUSHBUTTON, "One");
  HWND second = Make(WC_ENTRYFIELD, 22, ES_MARGIN);
  testing::FocusLog log;
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, first));
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, first));
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, second));
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, 0xDEAD));
  EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, first));
  EXPECT_EQ(log.ids(), (std::vector<ULONG>{21, 22, 21}));
}

}  // namespace
}  // namespace pm
