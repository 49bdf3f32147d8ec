// The installer's resources: dialog 269 as the overwrite prompt needs it,
// pointers, bitmaps.
#include "resources/resources.h"

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pm/pm.h"
#include "pm/controls.h"
#include "pm/testing.h"

namespace quarix {
namespace {

TEST(ResourcesTest, OverwriteDialogAsSpecified) {
  RegisterInstallerResources();
  const pm::DialogTemplate* d = pm::FindDialogTemplate(0, 269);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->x, 182);
  EXPECT_EQ(d->y, 151);
  EXPECT_EQ(d->cx, 178);
  EXPECT_EQ(d->cy, 62);
  EXPECT_STREQ(d->title, "Installer");
  EXPECT_EQ(d->frameFlags,
            pm::FCF_TITLEBAR | pm::FCF_SYSMENU | pm::FCF_DLGBORDER);
  EXPECT_TRUE(d->style & pm::WS_VISIBLE);
  struct Item {
    const char* cls;
    pm::ULONG id;
    pm::LONG x, y, cx, cy;
    const char* text;
    pm::ULONG style;
    const char* font;
  } expected[] = {
      {pm::WC_BUTTON, 265, 5, 5, 38, 12, "~Yes",
       pm::BS_PUSHBUTTON | pm::BS_DEFAULT | pm::WS_TABSTOP | pm::WS_GROUP |
           pm::WS_VISIBLE,
       "9.WarpSans Bold"},
      {pm::WC_BUTTON, 266, 49, 5, 38, 12, "~No",
       pm::BS_PUSHBUTTON | pm::WS_TABSTOP | pm::WS_VISIBLE, "9.WarpSans Bold"},
      {pm::WC_BUTTON, 268, 92, 5, 38, 12, "~All",
       pm::BS_PUSHBUTTON | pm::WS_TABSTOP | pm::WS_VISIBLE, "9.WarpSans Bold"},
      {pm::WC_BUTTON, 267, 134, 5, 38, 12, "~Cancel",
       pm::BS_PUSHBUTTON | pm::WS_TABSTOP | pm::WS_VISIBLE, "9.WarpSans Bold"},
      {pm::WC_STATIC, 270, 8, 21, 161, 35, "",
       pm::SS_TEXT | pm::DT_LEFT | pm::DT_TOP | pm::DT_WORDBREAK |
           pm::WS_GROUP | pm::WS_VISIBLE,
       "9.WarpSans"},
  };
  ASSERT_EQ(d->items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const pm::DialogItem& got = d->items[i];
    const Item& want = expected[i];
    EXPECT_STREQ(got.className, want.cls) << want.id;
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.x, want.x) << want.id;
    EXPECT_EQ(got.y, want.y) << want.id;
    EXPECT_EQ(got.cx, want.cx) << want.id;
    EXPECT_EQ(got.cy, want.cy) << want.id;
    EXPECT_STREQ(got.text, want.text) << want.id;
    EXPECT_EQ(got.style, want.style) << want.id;
    EXPECT_STREQ(got.font, want.font) << want.id;
  }
}

// Given the template loaded as a dialog, the buttons should stand left to right
// as Yes, No, All, Cancel, with the fonts of the template.
TEST(ResourcesTest, OverwriteDialogLoads) {
  pm::testing::UseTestMachine();
  pm::testing::ThreadQueue queue;
  RegisterInstallerResources();
  pm::HWND dlg = pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, nullptr, 0,
                                269, nullptr);
  ASSERT_NE(dlg, pm::NULLHANDLE);
  std::vector<std::string> labels;
  pm::LONG lastX = -1;
  for (pm::ULONG id : {265u, 266u, 268u, 267u}) {
    pm::WindowInfo info;
    ASSERT_TRUE(pm::QueryWindowInfo(pm::WinWindowFromID(dlg, id), &info));
    EXPECT_GT(info.x, lastX);
    lastX = info.x;
    labels.push_back(info.text);
    EXPECT_EQ(info.font, "9.WarpSans Bold");
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{"~Yes", "~No", "~All", "~Cancel"}));
  pm::WindowInfo text;
  ASSERT_TRUE(pm::QueryWindowInfo(pm::WinWindowFromID(dlg, 270), &text));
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
