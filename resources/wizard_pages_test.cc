// The wizard's page templates: what each page holds, and that every page survives the wizard's
// layout with nothing outside the page, nothing on top of anything else and no clipped text.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "pm/resources.h"
#include "resources/page_layout.h"
#include "resources/resources.h"
#include "testing/page_check.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

using pm::HWND;
using pm::LONG;
using pm::ULONG;

// One control a page must hold: its class, the kind within the class (SS_*, BS_* primary style, or
// 0 where the class has none), styles it must have, and its template text (null: the text is the
// page's own to choose).
struct Control {
  ULONG id;
  pm::PCSZ className;
  ULONG kind;
  ULONG styles;
  const char* text;
};

constexpr ULONG kAutoRadio = pm::BS_AUTORADIOBUTTON;

Control Text(ULONG id) { return {id, pm::WC_STATIC, pm::SS_TEXT, 0, nullptr}; }
Control Group(ULONG id, const char* text = nullptr) {
  return {id, pm::WC_STATIC, pm::SS_GROUPBOX, 0, text};
}
Control Radio(ULONG id, const char* text) { return {id, pm::WC_BUTTON, kAutoRadio, 0, text}; }
Control Push(ULONG id, const char* text) { return {id, pm::WC_BUTTON, pm::BS_PUSHBUTTON, 0, text}; }

struct Page {
  ULONG id;
  ULONG picture;
  ULONG main;  // the control the layout stretches
  const char* title;
  const char* next;
  std::vector<Control> controls;  // every control with an id from 355 to 373 but 370 and 371
  std::vector<ULONG> radiosTopDown;
};

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {330,
       316,
       357,
       "Welcome to Marowin VORN Graphics",
       "Next >>",
       {Text(356), Text(357), Text(358), Push(359, "View Product Description and Release Notes")},
       {}},
      {331,
       317,
       360,
       "Software Licence Agreement",
       "Next >>",
       {{360, pm::WC_MLE, 0,
         pm::MLS_READONLY | pm::MLS_WORDWRAP | pm::MLS_BORDER | pm::MLS_VSCROLL | pm::MLS_IGNORETAB,
         ""},
        {361, pm::WC_BUTTON, pm::BS_AUTOCHECKBOX, 0,
         "I have read and agree to the terms of this license agreement."}},
       {}},
      {332,
       318,
       358,
       "Check for Internet Updates?",
       "Next >>",
       {Text(356), Text(357), Text(358), Group(373),
        Radio(362, "Check Internet for updates now (recommended)"),
        Radio(363, "Continue Installation without checking")},
       {362, 363}},
      {334,
       318,
       358,
       "Newer version available",
       "Next >>",
       {Text(356), Text(357), Text(358),
        Push(359, "Download Product Description and Release Notes"), Group(373),
        Radio(362, "Select download site and install new version (recommended)"),
        Radio(363, "Continue with current version")},
       {362, 363}},
      {335,
       318,
       356,
       "Select Download Site",
       "Next >>",
       {Text(356), Text(357), Group(373), Radio(362, "%WEB_LOCATION1%"),
        Radio(363, "%WEB_LOCATION2%"), Radio(365, "%WEB_LOCATION3%"),
        Radio(364, "%WEB_LOCATION4%")},
       {362, 363, 365, 364}},
      {336,
       319,
       357,
       "Select Installation Type",
       "Next >>",
       {Text(357), Group(373), Radio(362, "Express Installation (recommended)"),
        Radio(363, "Custom Installation")},
       {362, 363}},
      {337,
       320,
       366,
       "Select Destination Directory",
       "Next >>",
       {Text(356),
        {366, pm::WC_CONTAINER, 0, pm::CCS_READONLY | pm::CCS_SINGLESEL | pm::CCS_AUTOPOSITION,
         nullptr},
        {367, pm::WC_ENTRYFIELD, 0, pm::ES_AUTOSCROLL | pm::ES_MARGIN, "c:\\VORN"},
        {368, pm::WC_COMBOBOX, 0, pm::CBS_DROPDOWNLIST, "c: OS/2"}},
       {}},
      {338,
       318,
       358,
       "OS/2 Driver Options",
       "Next >>",
       {Text(356), Text(357), Text(358), Group(373),
        Radio(362, "Activate Marowin DEZAVAVI driver (recommended)"),
        Radio(363, "Leave current OS/2 display driver active")},
       {362, 363}},
      {339,
       321,
       358,
       "Ready to begin installation",
       "Start Install",
       {Text(356), Text(357), Text(358)},
       {}},
      {340,
       322,
       358,
       "Installing Marowin VORN Graphics",
       "Next >>",
       {{369, pm::WC_SLIDER, 0, pm::SLS_READONLY | pm::SLS_RIBBONSTRIP, nullptr},
        Group(372, "Progress"),
        Text(357),
        Text(358)},
       {}},
      {341,
       323,
       356,
       "Marowin VORN Graphics Installation Completed",
       "Finish",
       {Text(356), Text(358), Group(373), Radio(362, "Reboot now (recommended)"),
        Radio(368, "Reboot later")},
       {362, 368}},
  };
  return pages;
}

const pm::DialogItem* FindItem(const pm::DialogTemplate& t, ULONG id) {
  for (const pm::DialogItem& item : t.items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

ULONG PrimaryStyle(pm::PCSZ className, ULONG style) {
  std::string cls = className;
  if (cls == pm::WC_STATIC) return style & pm::SS_PRIMARYSTYLES;
  if (cls == pm::WC_BUTTON) return style & pm::BS_PRIMARYSTYLES;
  return 0;
}

// Push buttons whose size and label are both fixed by the pages' common geometry and that need more
// room than the measure of page_check.h grants: "Exit Installation" (17 cells in 59 dialog units)
// and "Start Install" (13 cells in 48). Proportional fonts fit them; a display must not draw these
// labels at a full cell per character.
std::vector<ULONG> FixedButtons(ULONG page) {
  std::vector<ULONG> exempt = {258};
  if (page == 339) exempt.push_back(371);
  return exempt;
}

class WizardPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pm::testing::UseTestMachine(); }
  void SetUp() override {
    pm::SetDialogFontMetrics(8, 16);
    RegisterInstallerResources();
  }
  // The page as the dialog manager creates it, without the wizard's procedure.
  HWND Load(ULONG id) {
    return pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, nullptr, 0, id, nullptr);
  }
  pm::testing::ThreadQueue queue_;
};

TEST_F(WizardPagesTest, EveryPageIsInTheTableAndNoOther) {
  std::set<ULONG> ids;
  for (const pm::DialogTemplate& t : WizardPageTemplates()) ids.insert(t.id);
  std::set<ULONG> expected;
  for (const Page& p : Pages()) expected.insert(p.id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(pm::FindDialogTemplate(0, 333), nullptr);
}

// Given each page's template, the common frame should stand where every page keeps it.
TEST_F(WizardPagesTest, CommonFrame) {
  for (const Page& p : Pages()) {
    SCOPED_TRACE("page " + std::to_string(p.id));
    const pm::DialogTemplate* t = pm::FindDialogTemplate(0, p.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 395);
    EXPECT_EQ(t->cy, 224);
    EXPECT_STREQ(t->title, "Installer");
    EXPECT_TRUE(t->frameFlags & pm::FCF_TITLEBAR);
    EXPECT_STREQ(t->font, "9.WarpSans");

    struct Fixed {
      ULONG id;
      pm::PCSZ className;
      ULONG kind;
      LONG x, y, cx, cy;
      const char* text;
    } fixed[] = {
        {258, pm::WC_BUTTON, pm::BS_PUSHBUTTON, 12, 5, 59, 12, "Exit Installation"},
        {370, pm::WC_BUTTON, pm::BS_PUSHBUTTON, 275, 5, 46, 12, "<< Back"},
        {371, pm::WC_BUTTON, pm::BS_PUSHBUTTON, 321, 5, 48, 12, p.next},
        {348, pm::WC_STATIC, pm::SS_GROUPBOX, 12, 19, 371, 6, nullptr},
        {p.picture, pm::WC_STATIC, pm::SS_BITMAP, 8, 28, 67, 138, nullptr},
    };
    for (const Fixed& f : fixed) {
      const pm::DialogItem* item = FindItem(*t, f.id);
      ASSERT_NE(item, nullptr) << f.id;
      EXPECT_STREQ(item->className, f.className) << f.id;
      EXPECT_EQ(PrimaryStyle(item->className, item->style), f.kind) << f.id;
      EXPECT_EQ(item->x, f.x) << f.id;
      EXPECT_EQ(item->y, f.y) << f.id;
      EXPECT_EQ(item->cx, f.cx) << f.id;
      EXPECT_EQ(item->cy, f.cy) << f.id;
      if (f.text != nullptr) {
        EXPECT_STREQ(item->text, f.text) << f.id;
      }
      EXPECT_TRUE(item->style & pm::WS_VISIBLE) << f.id;
    }
    // The picture names its bitmap, and the bitmap exists.
    EXPECT_EQ(std::string(FindItem(*t, p.picture)->text), "#" + std::to_string(p.picture));
    EXPECT_NE(pm::FindBitmap(0, p.picture), nullptr);
    // Only the last page starts with Back and Exit disabled.
    EXPECT_FALSE(FindItem(*t, 371)->style & pm::WS_DISABLED);
    for (ULONG id : {370u, 258u}) {
      EXPECT_EQ((FindItem(*t, id)->style & pm::WS_DISABLED) != 0, p.id == 341) << id;
    }

    const pm::DialogItem* title = FindItem(*t, 349);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->className, pm::WC_STATIC);
    EXPECT_EQ(title->style & pm::SS_PRIMARYSTYLES, pm::SS_TEXT);
    EXPECT_TRUE(title->style & pm::DT_CENTER);
    EXPECT_STREQ(title->text, p.title);
    EXPECT_STREQ(title->font, "9.WarpSans Bold");
    EXPECT_EQ(title->x, 189);
    EXPECT_EQ(title->cx, 197);
    EXPECT_GE(title->cy, 63);
    EXPECT_LE(title->cy, 97);
    EXPECT_NEAR(title->y + title->cy, 217, 2);
  }
}

// Given each page's template, its own controls should be those the wizard works with, of the right
// kinds and with the texts the wizard expects, in the column between separator and title.
TEST_F(WizardPagesTest, PageControls) {
  for (const Page& p : Pages()) {
    SCOPED_TRACE("page " + std::to_string(p.id));
    const pm::DialogTemplate* t = pm::FindDialogTemplate(0, p.id);
    ASSERT_NE(t, nullptr);
    const pm::DialogItem* title = FindItem(*t, 349);
    ASSERT_NE(title, nullptr);
    std::set<ULONG> present, expected;
    for (const pm::DialogItem& item : t->items) {
      if (item.id >= 355 && item.id <= 373 && item.id != 370 && item.id != 371)
        present.insert(item.id);
    }
    for (const Control& c : p.controls) expected.insert(c.id);
    EXPECT_EQ(present, expected);
    for (const Control& c : p.controls) {
      const pm::DialogItem* item = FindItem(*t, c.id);
      ASSERT_NE(item, nullptr) << c.id;
      EXPECT_STREQ(item->className, c.className) << c.id;
      EXPECT_EQ(PrimaryStyle(item->className, item->style), c.kind) << c.id;
      EXPECT_EQ(item->style & c.styles, c.styles) << c.id;
      EXPECT_TRUE(item->style & pm::WS_VISIBLE) << c.id;
      if (c.text != nullptr) {
        EXPECT_STREQ(item->text, c.text) << c.id;
      }
      EXPECT_EQ(item->font, nullptr) << c.id << " should use the page's body font";
      EXPECT_GE(item->x, 185) << c.id;
      EXPECT_LE(item->x + item->cx, 390) << c.id;
      EXPECT_GE(item->y, 25) << c.id << " reaches into the separator";
      EXPECT_LE(item->y + item->cy, title->y) << c.id << " reaches into the title";
    }
    // Radio buttons from top to bottom as the wizard numbers them.
    for (size_t i = 1; i < p.radiosTopDown.size(); ++i) {
      EXPECT_GT(FindItem(*t, p.radiosTopDown[i - 1])->y, FindItem(*t, p.radiosTopDown[i])->y);
    }
    // The main control is the one the layout stretches.
    ASSERT_NE(FindItem(*t, p.main), nullptr);
  }
}

// Given the destination page, the entry field should take a full path, and the slider of the
// progress page should have a scale.
TEST_F(WizardPagesTest, ControlData) {
  const pm::DialogItem* entry = FindItem(*pm::FindDialogTemplate(0, 337), 367);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->textLimit, 400);
  HWND page = Load(337);
  ASSERT_NE(page, pm::NULLHANDLE);
  EXPECT_EQ(pm::WinSendMsg(pm::WinWindowFromID(page, 367), pm::EM_QUERYTEXTLIMIT, 0, 0), 400u);
  pm::WinDestroyWindow(page);
  const pm::DialogItem* slider = FindItem(*pm::FindDialogTemplate(0, 340), 369);
  ASSERT_NE(slider, nullptr);
  EXPECT_GT(slider->sliderIncrements, 0);
}

// Given each page created from its template, the controls should carry the fonts and states the
// template gives them, and nothing should lie outside the page, overlap, or be clipped.
TEST_F(WizardPagesTest, CreatedPages) {
  for (const Page& p : Pages()) {
    SCOPED_TRACE("page " + std::to_string(p.id));
    HWND page = Load(p.id);
    ASSERT_NE(page, pm::NULLHANDLE);
    for (HWND c : page_check::PageControls(page)) {
      pm::WindowInfo info;
      ASSERT_TRUE(pm::QueryWindowInfo(c, &info));
      EXPECT_EQ(info.font, info.id == 349 ? "9.WarpSans Bold" : "9.WarpSans") << info.id;
      bool startsDisabled = p.id == 341 && (info.id == 370 || info.id == 258);
      EXPECT_EQ(info.enabled, !startsDisabled) << info.id;
    }
    for (ULONG radio : p.radiosTopDown) {
      EXPECT_EQ(pm::WinSendMsg(pm::WinWindowFromID(page, radio), pm::BM_QUERYCHECK, 0, 0), 0u)
          << radio;
    }
    EXPECT_EQ(page_check::OutsideProblems(page), std::vector<std::string>{});
    EXPECT_EQ(page_check::OverlapProblems(page, 100, 275), std::vector<std::string>{});
    // The main control gets its full height only from the layout.
    std::vector<ULONG> exempt = FixedButtons(p.id);
    exempt.push_back(p.main);
    EXPECT_EQ(page_check::TextProblems(page, exempt), std::vector<std::string>{});
    pm::WinDestroyWindow(page);
  }
}

// Given each page's radio buttons, a click should check that button and clear the others of the
// page, and leave every other control's check alone.
TEST_F(WizardPagesTest, RadioButtonsFormOneSetPerPage) {
  for (const Page& p : Pages()) {
    if (p.radiosTopDown.empty()) continue;
    SCOPED_TRACE("page " + std::to_string(p.id));
    HWND page = Load(p.id);
    ASSERT_NE(page, pm::NULLHANDLE);
    for (ULONG clicked : p.radiosTopDown) {
      pm::WinSendMsg(pm::WinWindowFromID(page, clicked), pm::BM_CLICK, 0, 0);
      for (ULONG other : p.radiosTopDown) {
        EXPECT_EQ(pm::WinSendMsg(pm::WinWindowFromID(page, other), pm::BM_QUERYCHECK, 0, 0),
                  other == clicked ? 1u : 0u)
            << "after clicking " << clicked << ", " << other;
      }
    }
    pm::WinDestroyWindow(page);
  }
}

std::vector<ULONG> commands;  // WM_COMMAND ids that RecordCommands saw

pm::MRESULT RecordCommands(HWND dialog, ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_COMMAND) {
    commands.push_back(pm::SHORT1FROMMP(mp1));
    return 0;
  }
  return pm::WinDefDlgProc(dialog, msg, mp1, mp2);
}

// Given any page, Enter and Esc should give only the dialog manager's own commands, none of the
// page's buttons: a page never moves on or ends by a key alone.
TEST_F(WizardPagesTest, EnterAndEscPressNoButton) {
  for (const Page& p : Pages()) {
    SCOPED_TRACE("page " + std::to_string(p.id));
    HWND page =
        pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, RecordCommands, 0, p.id, nullptr);
    ASSERT_NE(page, pm::NULLHANDLE);
    commands.clear();
    pm::testing::PressKey(page, pm::VK_ENTER);
    pm::testing::PressKey(page, pm::VK_ESC);
    pm::QMSG qmsg;
    while (pm::WinPeekMsg(queue_.hab(), &qmsg, pm::NULLHANDLE, 0, 0, pm::PM_REMOVE)) {
      pm::WinDispatchMsg(queue_.hab(), &qmsg);
    }
    EXPECT_EQ(commands, (std::vector<ULONG>{pm::DID_OK, pm::DID_CANCEL}));
    pm::WinDestroyWindow(page);
  }
}

// Given the licence page, its check box should toggle on each click.
TEST_F(WizardPagesTest, LicenceCheckBoxToggles) {
  HWND page = Load(331);
  ASSERT_NE(page, pm::NULLHANDLE);
  HWND box = pm::WinWindowFromID(page, 361);
  EXPECT_EQ(pm::WinSendMsg(box, pm::BM_QUERYCHECK, 0, 0), 0u);
  pm::WinSendMsg(box, pm::BM_CLICK, 0, 0);
  EXPECT_EQ(pm::WinSendMsg(box, pm::BM_QUERYCHECK, 0, 0), 1u);
  pm::WinSendMsg(box, pm::BM_CLICK, 0, 0);
  EXPECT_EQ(pm::WinSendMsg(box, pm::BM_QUERYCHECK, 0, 0), 0u);
  pm::WinDestroyWindow(page);
}

// Given each page laid out by the wizard around side pictures of the payload's size and of the
// largest that the picture control holds, the title should stand beside the picture, the main
// control should have grown, and the page should still hold everything unclipped and apart.
TEST_F(WizardPagesTest, PagesAfterTheWizardsLayout) {
  struct Picture {
    LONG cx, cy;
  } pictures[] = {{100, 275}, {134, 276}};
  for (const Picture& pic : pictures) {
    for (const Page& p : Pages()) {
      SCOPED_TRACE("page " + std::to_string(p.id) + " with a picture of " + std::to_string(pic.cx) +
                   "x" + std::to_string(pic.cy));
      HWND page = Load(p.id);
      ASSERT_NE(page, pm::NULLHANDLE);
      LONG mainBefore = page_check::RectOf(pm::WinWindowFromID(page, p.main)).cy;
      LayoutPage(page, p.main, pic.cx, pic.cy);
      page_check::Rect title = page_check::RectOf(pm::WinWindowFromID(page, 349));
      EXPECT_EQ(title.x, pic.cx + 25);
      page_check::Rect main = page_check::RectOf(pm::WinWindowFromID(page, p.main));
      EXPECT_GT(main.cy, mainBefore);
      // The column's top is close under the title.
      LONG columnTop = 0;
      for (const Control& c : p.controls)
        columnTop = std::max(columnTop, page_check::RectOf(pm::WinWindowFromID(page, c.id)).top());
      EXPECT_LE(columnTop, title.y);
      EXPECT_GE(columnTop, title.y - 8);
      EXPECT_EQ(page_check::OutsideProblems(page), std::vector<std::string>{});
      EXPECT_EQ(page_check::OverlapProblems(page, pic.cx, pic.cy), std::vector<std::string>{});
      EXPECT_EQ(page_check::TextProblems(page, FixedButtons(p.id)), std::vector<std::string>{});
      pm::WinDestroyWindow(page);
    }
  }
}

// Given the texts the wizard writes into pages at run time, with plausible values of the variables
// in them, the laid-out pages should show them unclipped.
TEST_F(WizardPagesTest, TextsSetAtRunTimeFit) {
  struct RunTimeText {
    ULONG page;
    ULONG id;
    const char* text;
  } texts[] = {
      {330, 349, "Welcome to Marowin VORN Graphics 7.1.0"},
      {332, 349, "Getting Information from Marowin"},
      {332, 358, "Please wait while Marowin Software is contacted..."},
      {334, 356,
       "The version of Marowin VORN Graphics that you have is not the most recent version.  "
       "Marowin VORN Graphics 7.2.0 was released on 2003-11-20. Marowin Software recommends you "
       "use this new version as it includes numerous new features and enhancements."},
      {334, 357,
       "If you would like to get version 7.2.0, click \"Select download site and install new "
       "version\" then \"Next >>\""},
      {335, 362, "ftp.marowin.com (Europe, Amsterdam)"},
      {335, 363, "ftp2.marowin.com (North America, Seattle)"},
      {335, 365, "mirror.os2site.example.org (Asia)"},
      {335, 364, "ftp.hobbes.example.edu (USA)"},
      {340, 358, "Press \"Exit Installation\" to Abort."},
  };
  for (const RunTimeText& t : texts) {
    SCOPED_TRACE("page " + std::to_string(t.page) + " control " + std::to_string(t.id));
    const Page* p = nullptr;
    for (const Page& candidate : Pages()) {
      if (candidate.id == t.page) p = &candidate;
    }
    ASSERT_NE(p, nullptr);
    HWND page = Load(t.page);
    ASSERT_NE(page, pm::NULLHANDLE);
    LayoutPage(page, p->main, 100, 275);
    ASSERT_TRUE(pm::WinSetDlgItemText(page, t.id, t.text));
    EXPECT_EQ(page_check::TextProblems(page, FixedButtons(t.page)), std::vector<std::string>{});
    pm::WinDestroyWindow(page);
  }
}

// Given texts that do not fit, the measure should say so: the checks above can fail.
TEST(PageCheckTest, MeasureFindsClippedText) {
  pm::SetDialogFontMetrics(8, 16);
  struct Case {
    pm::PCSZ className;
    ULONG style;
    const char* text;
    LONG cx, cy;
    bool fits;
  } cases[] = {
      // Ten cells are 80 pixels.
      {pm::WC_STATIC, pm::SS_TEXT, "0123456789", 80, 16, true},
      {pm::WC_STATIC, pm::SS_TEXT, "0123456789", 79, 16, false},
      {pm::WC_STATIC, pm::SS_TEXT, "0123456789", 80, 15, false},
      // Two lines of "aaaa bbbb" at 40 pixels a line.
      {pm::WC_STATIC, pm::SS_TEXT | pm::DT_WORDBREAK, "aaaa bbbb", 40, 32, true},
      {pm::WC_STATIC, pm::SS_TEXT | pm::DT_WORDBREAK, "aaaa bbbb", 40, 31, false},
      {pm::WC_STATIC, pm::SS_TEXT | pm::DT_WORDBREAK, "aaaaaa", 40, 64, false},
      // A mnemonic marker takes no room; a button keeps half a cell either side.
      {pm::WC_BUTTON, pm::BS_PUSHBUTTON, "~Yes", 32, 24, true},
      {pm::WC_BUTTON, pm::BS_PUSHBUTTON, "~Yes", 31, 24, false},
      // A radio button's circle takes a line's height and a little more.
      {pm::WC_BUTTON, pm::BS_AUTORADIOBUTTON, "abcd", 52, 20, true},
      {pm::WC_BUTTON, pm::BS_AUTORADIOBUTTON, "abcd", 51, 20, false},
      {pm::WC_BUTTON, pm::BS_AUTORADIOBUTTON, "abcd efgh", 60, 32, true},
      {pm::WC_BUTTON, pm::BS_AUTORADIOBUTTON, "abcd efgh", 60, 31, false},
      {pm::WC_STATIC, pm::SS_GROUPBOX, "Progress", 80, 40, true},
      {pm::WC_STATIC, pm::SS_GROUPBOX, "Progress", 79, 40, false},
      {pm::WC_ENTRYFIELD, 0, "c:\\VORN", 64, 16, true},
      {pm::WC_ENTRYFIELD, 0, "c:\\VORN", 63, 16, false},
  };
  for (const Case& c : cases) {
    std::string problem = page_check::TextProblem(c.className, c.style, c.text, c.cx, c.cy);
    EXPECT_EQ(problem.empty(), c.fits)
        << c.text << " in " << c.cx << "x" << c.cy << ": " << problem;
  }
}

}  // namespace
}  // namespace quarix
