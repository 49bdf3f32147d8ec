#include "platform/move.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

class MoveMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        std::filesystem::temp_directory_path() / "quarix-move-XXXXXX";
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ + "/C/Sub");
    std::filesystem::create_directories(root_ + "/D");
    std::ofstream(root_ + "/machine.ini") << "";
    std::string error;
    ASSERT_TRUE(UseMachine(root_, &error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string root_;
};

// The new file takes the place of the existing one under the existing name's
// case.
TEST_F(MoveMachine, ReplacesExistingFile) {
  Write("C/CONFIG.SYS", "old");
  Write("C/CONFIG.$$$", "new");
  EXPECT_EQ(MoveReplace("c:\\config.$$$", "C:\\config.sys"), NO_ERROR);
  EXPECT_EQ(Read("C/CONFIG.SYS"), "new");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/C/CONFIG.$$$"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/C/config.sys"));
}

TEST_F(MoveMachine, FailuresLeaveTargetUnchanged) {
  Write("C/CONFIG.SYS", "old");
  Write("D/NEW.TXT", "new");
  EXPECT_EQ(MoveReplace("C:\\MISSING.$$$", "C:\\CONFIG.SYS"),
            ERROR_FILE_NOT_FOUND);
  EXPECT_NE(MoveReplace("C:\\CONFIG.SYS", "C:\\NOPE\\X.TXT"), NO_ERROR);
  EXPECT_EQ(MoveReplace("D:\\NEW.TXT", "C:\\CONFIG.SYS"),
            17u);  // another drive
  EXPECT_NE(MoveReplace("Q:\\A", "C:\\CONFIG.SYS"), NO_ERROR);
  EXPECT_EQ(Read("C/CONFIG.SYS"), "old");
  EXPECT_EQ(Read("D/NEW.TXT"), "new");
}

}  // namespace
}  // namespace platform
