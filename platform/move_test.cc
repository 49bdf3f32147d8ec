#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/env.h"
#include "testing/machine.h"

namespace platform {
namespace {

class MoveMachine : public ::testing::Test {
 protected:
  void SetUp() override { m_.MakeFolder("C/Sub"); }
  void Write(const std::string& relative, const std::string& text) { m_.Write(relative, text); }
  std::string Read(const std::string& relative) { return m_.Read(relative); }
  quarix::testing::ScopedMachine m_;
};

// The new file takes the place of the existing one under the existing name's case.
TEST_F(MoveMachine, ReplacesExistingFile) {
  Write("C/CONFIG.SYS", "old");
  Write("C/CONFIG.$$$", "new");
  EXPECT_EQ(Os().MoveReplace("c:\\config.$$$", "C:\\config.sys"), NO_ERROR);
  EXPECT_EQ(Read("C/CONFIG.SYS"), "new");
  EXPECT_FALSE(std::filesystem::exists(m_.root() + "/C/CONFIG.$$$"));
  EXPECT_FALSE(std::filesystem::exists(m_.root() + "/C/config.sys"));
}

TEST_F(MoveMachine, FailuresLeaveTargetUnchanged) {
  Write("C/CONFIG.SYS", "old");
  Write("D/NEW.TXT", "new");
  EXPECT_EQ(Os().MoveReplace("C:\\MISSING.$$$", "C:\\CONFIG.SYS"), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(Os().MoveReplace("C:\\CONFIG.SYS", "C:\\NOPE\\X.TXT"), NO_ERROR);
  EXPECT_EQ(Os().MoveReplace("D:\\NEW.TXT", "C:\\CONFIG.SYS"),
            17u);  // another drive
  EXPECT_NE(Os().MoveReplace("Q:\\A", "C:\\CONFIG.SYS"), NO_ERROR);
  EXPECT_EQ(Read("C/CONFIG.SYS"), "old");
  EXPECT_EQ(Read("D/NEW.TXT"), "new");
}

}  // namespace
}  // namespace platform
