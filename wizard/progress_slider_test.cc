// The progress bar of page 340: where kProgressMessage puts the slider's arm.
#include "wizard/progress_slider.h"

#include <gtest/gtest.h>

#include "core/install_context.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "resources/resources.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

TEST(ProgressArmPositionTest, Table) {
  struct Case {
    int32_t length;
    uint32_t done, count;
    pm::LONG expected;
  } cases[] = {
      {378, 0, 15, -1},              // nothing done yet: one pixel before the shaft
      {378, 15, 15, 377},            // all done: the shaft's last pixel
      {378, 1, 3, 125},              // 126 less one
      {378, 2, 3, 251},              // 252 less one
      {100, 1, 3, 32},               // 33.33 truncated, less one
      {378, 7, 0, -1},               // no entry count: the arm stays before the shaft
      {378, 0, 0, -1},               // the same after a package without entries
      {65535, 70000, 70000, 65534},  // large counts in floating point
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressArmPosition(c.length, c.done, c.count), c.expected)
        << c.length << " " << c.done << "/" << c.count;
  }
}

class ProgressSliderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pm::testing::UseTestMachine(); }
  void SetUp() override {
    RegisterInstallerResources();
    page_ = pm::WinLoadDlg(pm::HWND_DESKTOP, pm::HWND_DESKTOP, pm::WinDefDlgProc, 0, 340, nullptr);
    ASSERT_NE(page_, pm::NULLHANDLE);
  }
  void TearDown() override { pm::WinDestroyWindow(page_); }
  pm::LONG Arm() {
    pm::ControlView view;
    EXPECT_TRUE(pm::QueryControlView(pm::WinWindowFromID(page_, kProgressSlider), &view));
    return view.sliderArm;
  }
  pm::LONG Shaft() {
    return pm::SHORT2FROMMR(
        pm::WinSendDlgItemMsg(page_, kProgressSlider, pm::SLM_QUERYSLIDERINFO,
                              pm::MPFROM2SHORT(pm::SMA_SLIDERARMPOSITION, pm::SMA_RANGEVALUE), 0));
  }

  pm::testing::ThreadQueue queue_;
  InstallState state_;
  pm::HWND page_ = pm::NULLHANDLE;
};

// Given progress of 2 of 4 entries, the arm should stand at half the shaft less one pixel, and the
// shaft length should be asked once and kept.
TEST_F(ProgressSliderTest, ArmFollowsFilesDone) {
  InstallState& s = state_;
  s.archiveEntryCount = 4;
  s.filesDone = 2;
  MoveProgressSlider(state_, page_);
  const pm::LONG shaft = Shaft();
  ASSERT_GT(shaft, 0);
  EXPECT_EQ(s.sliderLength, shaft);
  EXPECT_EQ(Arm(), shaft / 2 - 1);
  // The kept length is used from now on, whatever the slider says.
  s.sliderLength = 40;
  s.filesDone = 4;
  MoveProgressSlider(state_, page_);
  EXPECT_EQ(Arm(), 39);
}

// Given a package without entries (archiveEntryCount 0), a progress message should put the arm at
// -1.
TEST_F(ProgressSliderTest, NoEntriesPutsTheArmBeforeTheShaft) {
  InstallState& s = state_;
  s.archiveEntryCount = 3;
  s.filesDone = 3;
  MoveProgressSlider(state_, page_);
  ASSERT_GT(Arm(), 0);
  s.archiveEntryCount = 0;
  s.filesDone = 0;
  MoveProgressSlider(state_, page_);
  EXPECT_EQ(Arm(), -1);
}

// Given a single file being extracted, a progress message should leave the arm where it is.
TEST_F(ProgressSliderTest, IgnoredDuringSingleFileExtraction) {
  InstallState& s = state_;
  s.archiveEntryCount = 4;
  s.filesDone = 1;
  MoveProgressSlider(state_, page_);
  const pm::LONG before = Arm();
  s.singleFileMode = true;
  s.filesDone = 4;
  s.archiveEntryCount = 1;
  MoveProgressSlider(state_, page_);
  EXPECT_EQ(Arm(), before);
  s.singleFileMode = false;
  MoveProgressSlider(state_, page_);
  EXPECT_NE(Arm(), before);
}

}  // namespace
}  // namespace quarix
