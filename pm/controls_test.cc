// Controls: radio groups and check boxes, entry field limit and focus, MLE import, slider, combo
// box and container notifications.
#include "pm/controls.h"

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/pm.h"
#include "testing/window_system.h"

namespace pm {
namespace {

using testing::ThreadQueue;

struct Notice {
  ULONG id;
  USHORT code;
  MPARAM data;
  bool operator==(const Notice&) const = default;
};
std::vector<Notice> gNotices;
std::vector<ULONG> gCommands;
NOTIFYRECORDENTER gEnter;

// The owner of the controls: records what they report.
MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL) {
    gNotices.push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2});
    if (SHORT2FROMMP(mp1) == CN_ENTER) gEnter = *static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
    return 0;
  }
  if (msg == WM_COMMAND) {
    gCommands.push_back(SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::UseTestMachine(); }
  void SetUp() override {
    gNotices.clear();
    gCommands.clear();
    WinRegisterClass(0, "ControlsTestOwner", OwnerProc, 0, 0);
    owner_ = WinCreateWindow(HWND_DESKTOP, "ControlsTestOwner", "", 0, 0, 0, 400, 300, 0, HWND_TOP,
                             1, nullptr, nullptr);
    ASSERT_NE(owner_, NULLHANDLE);
  }
  void TearDown() override { WinDestroyWindow(owner_); }

  HWND Make(PCSZ cls, ULONG id, ULONG style, PCSZ text = "", LONG cx = 100, void* data = nullptr) {
    HWND h = WinCreateWindow(owner_, cls, text, WS_VISIBLE | style, 0, 0, cx, 20, owner_,
                             HWND_BOTTOM, id, data, nullptr);
    EXPECT_NE(h, NULLHANDLE);
    return h;
  }
  ULONG Checked(ULONG id) {
    return static_cast<ULONG>(WinSendDlgItemMsg(owner_, id, BM_QUERYCHECK, 0, 0));
  }

  ThreadQueue queue_;
  HWND owner_ = 0;
};

// Given two groups of automatic radio buttons (a group starts at WS_GROUP), clicking one should
// check it, clear the others of its group only, and report BN_CLICKED.
TEST_F(ControlsTest, RadioGroups) {
  Make(WC_STATIC, 373, SS_GROUPBOX | WS_GROUP);
  for (ULONG id : {362u, 363u, 364u}) Make(WC_BUTTON, id, BS_AUTORADIOBUTTON);
  Make(WC_BUTTON, 380, BS_AUTORADIOBUTTON | WS_GROUP);
  Make(WC_BUTTON, 381, BS_AUTORADIOBUTTON);
  Make(WC_BUTTON, 390, BS_PUSHBUTTON | WS_GROUP);
  WinSendDlgItemMsg(owner_, 380, BM_SETCHECK, MPFROMSHORT(1), 0);
  struct Step {
    ULONG click;
    std::vector<ULONG> checked;  // 362, 363, 364, 380, 381
  } steps[] = {
      {363, {0, 1, 0, 1, 0}}, {362, {1, 0, 0, 1, 0}}, {364, {0, 0, 1, 1, 0}},
      {381, {0, 0, 1, 0, 1}}, {381, {0, 0, 1, 0, 1}},
  };
  for (const Step& s : steps) {
    gNotices.clear();
    WinSendDlgItemMsg(owner_, s.click, BM_CLICK, 0, 0);
    std::vector<ULONG> got;
    for (ULONG id : {362u, 363u, 364u, 380u, 381u}) got.push_back(Checked(id));
    EXPECT_EQ(got, s.checked) << "after clicking " << s.click;
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].id, s.click);
    EXPECT_EQ(gNotices[0].code, BN_CLICKED);
  }
}

TEST_F(ControlsTest, CheckBoxTogglesAndDisabledButtonsIgnoreClicks) {
  HWND box = Make(WC_BUTTON, 361, BS_AUTOCHECKBOX);
  HWND push = Make(WC_BUTTON, 371, BS_PUSHBUTTON);
  WinSendMsg(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Checked(361), 1u);
  WinSendMsg(box, BM_CLICK, 0, 0);
  EXPECT_EQ(Checked(361), 0u);
  WinEnableWindow(box, FALSE);
  WinEnableWindow(push, FALSE);
  WinSendMsg(box, BM_CLICK, 0, 0);
  WinSendMsg(push, BM_CLICK, 0, 0);
  EXPECT_EQ(Checked(361), 0u);
  WinEnableWindow(push, TRUE);
  WinSendMsg(push, BM_CLICK, 0, 0);
  // A push button posts its command to its owner.
  QMSG qmsg;
  while (WinPeekMsg(queue_.hab(), &qmsg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(queue_.hab(), &qmsg);
  EXPECT_EQ(gCommands, std::vector<ULONG>{371});
}

// Given a text limit from the control data (32 without), longer texts should be cut at the limit,
// and gaining the focus should be reported with code 1.
TEST_F(ControlsTest, EntryFieldLimitAndFocus) {
  ENTRYFDATA data{sizeof(ENTRYFDATA), 8, 0, 0};
  struct Case {
    ENTRYFDATA* data;
    std::string text;
    std::string stored;
  } cases[] = {
      {&data, "0123456789", "01234567"},
      {&data, "01234567", "01234567"},
      {&data, "", ""},
      {nullptr, std::string(40, 'x'), std::string(32, 'x')},
  };
  ULONG id = 500;
  for (const Case& c : cases) {
    HWND field = Make(WC_ENTRYFIELD, ++id, ES_MARGIN | ES_AUTOSCROLL, "", 100, c.data);
    ASSERT_TRUE(WinSetWindowText(field, c.text.c_str()));
    char buf[100];
    WinQueryWindowText(field, sizeof buf, buf);
    EXPECT_EQ(buf, c.stored);
  }
  HWND field = WinWindowFromID(owner_, 501);
  gNotices.clear();
  WinSetFocus(HWND_DESKTOP, field);
  ASSERT_FALSE(gNotices.empty());
  EXPECT_EQ(gNotices.back(), (Notice{501, EN_SETFOCUS, MPFROMHWND(field)}));
  EXPECT_EQ(EN_SETFOCUS, 1);
}

// Given a text imported through a 1024-byte buffer in pieces at an insertion point that starts at
// -1, the control should hold the whole text in order.
TEST_F(ControlsTest, MleImportInPieces) {
  HWND mle = Make(WC_MLE, 360, MLS_READONLY | MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER);
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
  char buffer[1024];
  ASSERT_TRUE(WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), sizeof buffer));
  IPT ipt = -1;
  for (size_t at = 0; at < text.size(); at += sizeof buffer) {
    size_t n = std::min(sizeof buffer, text.size() - at);
    std::memcpy(buffer, text.data() + at, n);
    EXPECT_EQ(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), n), n);
    EXPECT_EQ(ipt, static_cast<IPT>(at + n));
  }
  std::vector<char> out(text.size() + 10);
  WinQueryWindowText(mle, static_cast<LONG>(out.size()), out.data());
  EXPECT_EQ(std::string(out.data()), text);
  EXPECT_EQ(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0), text.size());
  EXPECT_EQ(WinSendMsg(mle, MLM_QUERYREADONLY, 0, 0), 1u);
  // An import in the middle goes there; more than the buffer holds imports nothing.
  std::memcpy(buffer, "XY", 2);
  ipt = 2;
  EXPECT_EQ(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), 2), 2u);
  EXPECT_EQ(ipt, 4);
  WinQueryWindowText(mle, 8, out.data());
  EXPECT_STREQ(out.data(), "liXYne ");
  EXPECT_EQ(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), sizeof buffer + 1), 0u);
}

// Given a slider 212 pixels wide, the shaft is 200 pixels; the arm goes where it is set, in pixels
// or in increments, and the query reports arm and shaft.
TEST_F(ControlsTest, SliderArm) {
  SLDCDATA data{sizeof(SLDCDATA), 11, 0, 0, 0};
  HWND slider = Make(WC_SLIDER, 369, SLS_READONLY | SLS_RIBBONSTRIP, "", 212, &data);
  MPARAM range = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
  MPARAM incr = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
  MRESULT r = WinSendMsg(slider, SLM_QUERYSLIDERINFO, range, 0);
  EXPECT_EQ(SHORT2FROMMR(r), 200);
  EXPECT_EQ(SHORT1FROMMR(r), 0);
  struct Case {
    SHORT set;
    SHORT arm;
    USHORT increment;
  } cases[] = {{99, 99, 5}, {-1, -1, 0}, {199, 199, 10}, {0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(
        WinSendMsg(slider, SLM_SETSLIDERINFO, range, MPFROMSHORT(static_cast<USHORT>(c.set))));
    r = WinSendMsg(slider, SLM_QUERYSLIDERINFO, range, 0);
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(r)), c.arm);
    EXPECT_EQ(SHORT2FROMMR(r), 200);
    if (c.set >= 0) {
      EXPECT_EQ(SHORT1FROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, incr, 0)), c.increment);
    }
  }
  ASSERT_TRUE(WinSendMsg(slider, SLM_SETSLIDERINFO, incr, MPFROMSHORT(5)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, range, 0)), 100);
}

// Given a drop-down list, inserting and selecting should work like PM's: a new selection shows the
// item in the entry part and reports the change with code 1.
TEST_F(ControlsTest, ComboBoxInsertSelectNotify) {
  HWND combo = Make(WC_COMBOBOX, 368, CBS_DROPDOWNLIST);
  EXPECT_EQ(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                       MPFROMP("Drive C: 100 megabytes free.")),
            0u);
  EXPECT_EQ(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                       MPFROMP("Drive E: 20 megabytes free.")),
            1u);
  EXPECT_EQ(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_SORTASCENDING)),
                       MPFROMP("Drive D: 50 megabytes free.")),
            1u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(combo, LM_QUERYSELECTION,
                                  MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)),
            LIT_NONE);
  struct Case {
    LONG select;
    bool accepted;
    std::vector<USHORT> codes;
    LONG selection;
    std::string text;
  } cases[] = {
      {2, true, {CBN_LBSELECT, CBN_EFCHANGE}, 2, "Drive E: 20 megabytes free."},
      {2, true, {}, 2, "Drive E: 20 megabytes free."},  // no change, no report
      {1, true, {CBN_LBSELECT, CBN_EFCHANGE}, 1, "Drive D: 50 megabytes free."},
      {3, false, {}, 1, "Drive D: 50 megabytes free."},
  };
  for (const Case& c : cases) {
    gNotices.clear();
    EXPECT_EQ(
        WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(c.select)), TRUE) != 0,
        c.accepted);
    std::vector<USHORT> codes;
    for (const Notice& n : gNotices) {
      EXPECT_EQ(n.id, 368u);
      codes.push_back(n.code);
    }
    EXPECT_EQ(codes, c.codes) << "select " << c.select;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(combo, LM_QUERYSELECTION,
                                    MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)),
              c.selection);
    char buf[64];
    WinQueryWindowText(combo, sizeof buf, buf);
    EXPECT_EQ(buf, c.text);
  }
}

struct DirectoryRecord {
  RECORDCORE core;
  HPOINTER icon;
  char* name;
};

// Given two columns and records with names, the container should keep them in insertion order,
// report Enter with the cursored record (or none), and remove and free them all.
TEST_F(ControlsTest, ContainerRecordsAndEnter) {
  HWND cnr = Make(WC_CONTAINER, 366, CCS_READONLY | CCS_SINGLESEL | CCS_AUTOPOSITION);
  auto* fields =
      static_cast<FIELDINFO*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, 2, 0)));
  ASSERT_NE(fields, nullptr);
  ASSERT_NE(fields->pNextFieldInfo, nullptr);
  fields->pTitleData = const_cast<char*>("Icon");
  fields->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
  fields->offStruct = offsetof(DirectoryRecord, icon);
  fields->pNextFieldInfo->pTitleData = const_cast<char*>("Name");
  fields->pNextFieldInfo->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
  fields->pNextFieldInfo->offStruct = offsetof(DirectoryRecord, name);
  FIELDINFOINSERT fi{sizeof(FIELDINFOINSERT), reinterpret_cast<PFIELDINFO>(CMA_FIRST), FALSE, 2};
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(fields), MPFROMP(&fi)), 2u);
  CNRINFO info{};
  info.cb = sizeof info;
  info.flWindowAttr = CV_DETAIL | CV_MINI;
  info.slBitmapOrIcon = {15, 15};
  info.pFieldInfoLast = fields->pNextFieldInfo;
  info.xVertSplitbar = 150;
  EXPECT_TRUE(
      WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info),
                 CMA_FLWINDOWATTR | CMA_SLBITMAPORICON | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));

  static char names[3][8] = {"..", "OS2", "VORN"};
  size_t extra = sizeof(DirectoryRecord) - sizeof(RECORDCORE);
  auto* first =
      static_cast<DirectoryRecord*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, extra, 3)));
  ASSERT_NE(first, nullptr);
  auto* r = first;
  for (char* name : names) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, nullptr);  // the extra bytes start zeroed
    r->core.pszName = r->core.pszIcon = r->core.pszText = r->name = name;
    r = reinterpret_cast<DirectoryRecord*>(r->core.preccNextRecord);
  }
  RECORDINSERT ri{
      sizeof(RECORDINSERT), reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 3};
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri)), 3u);
  std::vector<std::string> order;
  for (auto* q = static_cast<RECORDCORE*>(
           PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, 0))));
       q != nullptr; q = static_cast<RECORDCORE*>(PVOIDFROMMR(
                         WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(q), MPFROM2SHORT(CMA_NEXT, 0))))) {
    order.push_back(q->pszName);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"..", "OS2", "VORN"}));
  CNRINFO back{};
  WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&back), sizeof back);
  EXPECT_EQ(back.cRecords, 3u);
  EXPECT_EQ(back.cFields, 2u);
  EXPECT_EQ(back.xVertSplitbar, 150);
  EXPECT_EQ(back.flWindowAttr, CV_DETAIL | CV_MINI);

  // Enter without a cursored record, then on "OS2".
  SEARCHSTRING search{sizeof(SEARCHSTRING), "os2", FALSE, FALSE, 0};
  void* found = PVOIDFROMMR(WinSendMsg(cnr, CM_SEARCHSTRING, MPFROMP(&search), CMA_FIRST));
  ASSERT_NE(found, nullptr);
  struct Case {
    void* cursor;
    void* reported;
  } cases[] = {{nullptr, nullptr}, {found, found}};
  for (const Case& c : cases) {
    if (c.cursor)
      WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(c.cursor), MPFROM2SHORT(TRUE, CRA_CURSORED));
    gNotices.clear();
    testing::PressKey(cnr, VK_ENTER);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].id, 366u);
    EXPECT_EQ(gNotices[0].code, CN_ENTER);
    EXPECT_EQ(gEnter.pRecord, c.reported);
    EXPECT_EQ(gEnter.hwndCnr, cnr);
  }
  // Remove all, freeing: the container is empty and new records can be inserted again.
  EXPECT_EQ(WinSendMsg(cnr, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE)), 0u);
  EXPECT_EQ(WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, 0)), 0u);
  EXPECT_EQ(WinSendMsg(cnr, CM_ALLOCRECORD, extra, 0),
            0u);  // none asked, none given
  auto* again = static_cast<RECORDCORE*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, extra, 1)));
  ri.cRecordsInsert = 1;
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(again), MPFROMP(&ri)), 1u);
  // Inserting the same record twice is refused.
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(again), MPFROMP(&ri)), 0u);
}

// Given a frame with a client, maximizing should fill the screen with the sizing border outside it,
// and the client should be told its size; Close on the frame ends the loop.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) gNotices.push_back({0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(ControlsTest, StandardWindowMaximizedAndClosed) {
  ASSERT_TRUE(WinRegisterClass(queue_.hab(), "ControlsTestClient", ClientProc, CS_SIZEREDRAW, 32));
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                FCF_SHELLPOSITION | FCF_TASKLIST;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "ControlsTestClient",
                                  "readme.txt", 0, 0, 0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_NE(client, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  gNotices.clear();
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER));
  LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
       sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  EXPECT_EQ(swp.x, -b);
  EXPECT_EQ(swp.cx, sx + 2 * b);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  WinQueryWindowPos(client, &swp);
  EXPECT_EQ(swp.x, b);
  EXPECT_EQ(swp.y, b);
  EXPECT_EQ(swp.cx, sx);
  EXPECT_EQ(swp.cy, sy - title);
  ASSERT_FALSE(gNotices.empty());
  EXPECT_EQ(gNotices.back().code, sx);
  EXPECT_EQ(gNotices.back().data, static_cast<MPARAM>(sy - title));
  WinPostMsg(frame, WM_CLOSE, 0, 0);
  QMSG qmsg;
  int handled = 0;
  while (WinGetMsg(queue_.hab(), &qmsg, 0, 0, 0)) {
    WinDispatchMsg(queue_.hab(), &qmsg);
    ASSERT_LT(++handled, 10);
  }
  EXPECT_EQ(qmsg.msg, WM_QUIT);
  WinDestroyWindow(frame);
  EXPECT_FALSE(WinIsWindow(queue_.hab(), client));
}

// Given controls moved to the object window, they should leave the page (not found by id, not
// visible) and come back with WinSetParent; top-level windows follow the z-order.
TEST_F(ControlsTest, ObjectWindowAndZOrder) {
  WinShowWindow(owner_, TRUE);
  HWND radio = Make(WC_BUTTON, 362, BS_AUTORADIOBUTTON);
  EXPECT_TRUE(WinIsWindowVisible(radio));
  EXPECT_EQ(WinSetParent(radio, HWND_OBJECT, FALSE), owner_);
  EXPECT_EQ(WinWindowFromID(owner_, 362), NULLHANDLE);
  EXPECT_FALSE(WinIsWindowVisible(radio));
  EXPECT_EQ(WinQueryWindow(radio, QW_PARENT), HWND_OBJECT);
  WinSetParent(radio, owner_, FALSE);
  EXPECT_EQ(WinWindowFromID(owner_, 362), radio);

  HWND a = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "a", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0,
                           nullptr, nullptr);
  HWND b = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "b", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0,
                           nullptr, nullptr);
  auto order = [&] {
    std::vector<HWND> out;
    for (HWND h : VisibleTopLevelWindows()) {
      if (h == a || h == b) out.push_back(h);
    }
    return out;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{b, a}));  // the newest on top
  WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{a, b}));
  WinShowWindow(a, FALSE);
  EXPECT_EQ(order(), std::vector<HWND>{b});
  WinDestroyWindow(a);
  WinDestroyWindow(b);
}

// Given the machine's screen setting, the system values should report it.
TEST(SysValueTest, ScreenSizeFromTheMachine) {
  struct Case {
    std::string screen;
    LONG cx, cy;
  } cases[] = {{"800x600", 800, 600}, {"1280x1024", 1280, 1024}};
  for (const Case& c : cases) {
    testing::UseTestMachine(c.screen);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), c.cx);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), c.cy);
  }
  for (LONG sv : {SV_CYTITLEBAR, SV_CXSIZEBORDER, SV_CYSIZEBORDER}) {
    EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, sv), 0) << sv;
  }
}

}  // namespace
}  // namespace pm
