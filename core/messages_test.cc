#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/install_state.h"

namespace quarix {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { State().unattended = true; }
  void TearDown() override { ResetState(); }
};

TEST_F(MessagesTest, UnattendedShowMessageWritesOneLine) {
  ::testing::internal::CaptureStdout();
  ShowMessage("At least %d megabytes of free disk space must be available on the boot drive!", 15);
  ShowMessage("%s", "");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "At least 15 megabytes of free disk space must be available on the boot drive!\n\n");
  EXPECT_EQ(State().errorFlag, kNoError);
  EXPECT_EQ(State().installPhase, kPhaseNotStarted);
}

TEST_F(MessagesTest, ReportErrorMarksTheInstallationAborted) {
  State().installPhase = kPhaseInstalling;
  ::testing::internal::CaptureStdout();
  ReportError("Log file \"%s\" open failed! Installation aborted!", "C:\\OS2\\INSTALL\\X.LOG");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Log file \"C:\\OS2\\INSTALL\\X.LOG\" open failed! Installation aborted!\n");
  EXPECT_EQ(State().errorFlag, kErrorReported);
  EXPECT_EQ(State().installPhase, kPhaseAborted);
}

// Given texts longer than the message buffers, we should show them cut to 4,095 and 1,023
// characters rather than overrun.
TEST_F(MessagesTest, LongTextsAreCut) {
  std::string big(6000, 'm');
  ::testing::internal::CaptureStdout();
  ShowMessage("%s", big.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(4095, 'm') + "\n");
  ::testing::internal::CaptureStdout();
  ReportError("Failed to extract file %s", big.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            ("Failed to extract file " + big).substr(0, 1023) + "\n");
}

}  // namespace
}  // namespace quarix
