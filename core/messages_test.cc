/*
 * Tests both message operations in unattended mode, where each text reaches standard output
 * followed by a newline. They check the error state each operation leaves and the cutting of texts
 * longer than the buffers.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/install_context.h"

namespace quarix {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  // Unattended mode sends each text to standard output, which the tests capture in place of
  // message boxes.
  void SetUp() override { ctx_.state.unattended = true; }
  InstallContext ctx_;
};

TEST_F(MessagesTest, UnattendedShowMessageWritesOneLine) {
  ::testing::internal::CaptureStdout();
  ShowMessage(ctx_, "At least %d megabytes of free disk space must be available on the boot drive!",
              15);
  // An empty text still gets its line end, hence the second newline in the expected output.
  ShowMessage(ctx_, "%s", "");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "At least 15 megabytes of free disk space must be available on the boot drive!\n\n");
  EXPECT_EQ(ctx_.state.errorFlag, ErrorFlag::kNone);
  EXPECT_EQ(ctx_.state.installPhase, InstallPhase::kNotStarted);
}

TEST_F(MessagesTest, ReportErrorMarksTheInstallationAborted) {
  ctx_.state.installPhase = InstallPhase::kInstalling;
  ::testing::internal::CaptureStdout();
  ReportError(ctx_, "Log file \"%s\" open failed! Installation aborted!",
              "C:\\OS2\\INSTALL\\X.LOG");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Log file \"C:\\OS2\\INSTALL\\X.LOG\" open failed! Installation aborted!\n");
  EXPECT_EQ(ctx_.state.errorFlag, ErrorFlag::kReported);
  EXPECT_EQ(ctx_.state.installPhase, InstallPhase::kAborted);
}

// Given texts longer than the message buffers, we should show them cut to 4,095 and 1,023
// characters rather than overrun.
TEST_F(MessagesTest, LongTextsAreCut) {
  std::string big(6000, 'm');
  ::testing::internal::CaptureStdout();
  ShowMessage(ctx_, "%s", big.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(4095, 'm') + "\n");
  ::testing::internal::CaptureStdout();
  // The 23-character prefix counts toward the limit of 1,023. The expected line is the whole
  // formatted text cut there, not the prefix followed by 1,023 characters of the argument.
  ReportError(ctx_, "Failed to extract file %s", big.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            ("Failed to extract file " + big).substr(0, 1023) + "\n");
}

}  // namespace
}  // namespace quarix
