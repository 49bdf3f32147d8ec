// The layout of every wizard page around a side picture of 100 x 275 pixels: window size and place,
// title, separator, the controls' column and the main control's height, against the rules.
#include "resources/page_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pm/display.h"
#include "pm/pm.h"
#include "resources/resources.h"
#include "testing/page_check.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

constexpr pm::LONG kPictureWidth = 100;
constexpr pm::LONG kPictureHeight = 275;

pm::MRESULT LayoutOnOpen(pm::HWND page, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_INITDLG) {
    LayoutPage(page, PageMainControl(pm::WinQueryWindowUShortId(page)), kPictureWidth,
               kPictureHeight);
    return 0;
  }
  return pm::WinDefDlgProc(page, msg, mp1, mp2);
}

const pm::DialogItem* Item(const pm::DialogTemplate& t, pm::ULONG id) {
  for (const pm::DialogItem& item : t.items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

struct Placed {
  pm::LONG x, y, cx, cy;
  bool operator==(const Placed&) const = default;
};

Placed PlaceOf(pm::HWND page, pm::ULONG id) {
  pm::SWP swp;
  EXPECT_TRUE(pm::WinQueryWindowPos(pm::WinWindowFromID(page, id), &swp)) << id;
  return {swp.x, swp.y, swp.cx, swp.cy};
}

class PageLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pm::testing::UseTestMachine("1024x768"); }
  void SetUp() override { RegisterInstallerResources(); }
  pm::testing::ThreadQueue queue_;
};

// Given each page opened and laid out for a picture of 100 x 275 pixels, the page should be as wide
// as its title and the picture and 40 pixels, as high as the picture, the title bar, the
// separator's height above the bottom and 55, centred on the screen; the title beside the picture
// 20 pixels high; the column moved left with the title; the controls above the main control
// raised, the main control grown by as much and the rest left where they were.
TEST_F(PageLayoutTest, EveryPageAgainstTheRules) {
  const pm::LONG px = pm::DialogUnitsToPixelsX(1), py = pm::DialogUnitsToPixelsY(1);
  const pm::LONG titleBar = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CYTITLEBAR);
  // The main control's height after the layout, worked out by hand from the templates: 330's title
  // (80 units high) has its bottom at 274 pixels, its title moves to 338, so 357 (36 units) grows
  // by 64; 340's title (66 units) has its bottom at 302, so 358 (70 units) grows by 36.
  const std::map<pm::ULONG, pm::LONG> mainHeightByHand = {{330, 136}, {340, 176}};
  for (const pm::DialogTemplate& t : WizardPageTemplates()) {
    SCOPED_TRACE("page " + std::to_string(t.id));
    const pm::ULONG mainId = PageMainControl(t.id);
    ASSERT_NE(mainId, 0u);
    const pm::DialogItem* title = Item(t, 349);
    const pm::DialogItem* separator = Item(t, 348);
    const pm::DialogItem* main = Item(t, mainId);
    ASSERT_TRUE(title && separator && main);

    const pm::HWND page =
        pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, LayoutOnOpen, 0, t.id, nullptr);
    ASSERT_NE(page, pm::NULLHANDLE);

    const pm::LONG cx = title->cx * px + kPictureWidth + 40;
    const pm::LONG cy = kPictureHeight + titleBar + separator->y * py + 55;
    pm::SWP frame;
    ASSERT_TRUE(pm::WinQueryWindowPos(page, &frame));
    EXPECT_EQ(frame.cx, cx);
    EXPECT_EQ(frame.cy, cy);
    EXPECT_EQ(frame.x, (1024 - cx) / 2);
    EXPECT_EQ(frame.y, (768 - cy) / 2);
    EXPECT_TRUE(pm::WinIsWindowVisible(page));

    const pm::LONG titleY = kPictureHeight + separator->y * py + 25;
    EXPECT_EQ(PlaceOf(page, 349), (Placed{kPictureWidth + 25, titleY, title->cx * px, 20}));
    EXPECT_EQ(PlaceOf(page, 348), (Placed{10, separator->y * py, cx - 20, separator->cy * py}));

    // The highest bottom edge in the template among the title and the moving controls.
    pm::LONG topY = title->y * py;
    for (const pm::DialogItem& item : t.items) {
      if (item.id >= 355 && item.id <= 373) topY = std::max(topY, item.y * py);
    }
    const pm::LONG shiftY = titleY - topY;
    EXPECT_EQ(PlaceOf(page, mainId).cy, main->cy * py + shiftY);
    if (auto byHand = mainHeightByHand.find(t.id); byHand != mainHeightByHand.end()) {
      EXPECT_EQ(PlaceOf(page, mainId).cy, byHand->second);
    }
    for (const pm::DialogItem& item : t.items) {
      const Placed now = PlaceOf(page, item.id);
      if (item.id < 355 || item.id > 373) {
        if (item.id != 348 && item.id != 349) {
          // The picture and the buttons stay where the template has them.
          EXPECT_EQ(now, (Placed{item.x * px, item.y * py, item.cx * px, item.cy * py})) << item.id;
        }
        continue;
      }
      // Same offset from the title's left edge as in the template.
      EXPECT_EQ(now.x - (kPictureWidth + 25), (item.x - title->x) * px) << item.id;
      EXPECT_EQ(now.cx, item.cx * px) << item.id;
      if (item.id == mainId) {
        EXPECT_EQ(now.y, item.y * py) << item.id;
      } else if (item.y > main->y) {
        // Same distance below the title's lower edge as in the template.
        EXPECT_EQ(titleY - now.y, title->y * py - item.y * py) << item.id;
        EXPECT_EQ(now.cy, item.cy * py) << item.id;
      } else {
        EXPECT_EQ(now, (Placed{now.x, item.y * py, item.cx * px, item.cy * py})) << item.id;
      }
    }
    EXPECT_EQ(page_check::OutsideProblems(page), std::vector<std::string>{});
    EXPECT_EQ(page_check::OverlapProblems(page, kPictureWidth, kPictureHeight),
              std::vector<std::string>{});
    pm::WinDestroyWindow(page);
  }
}

}  // namespace
}  // namespace quarix
