#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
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

// Given a file moved to a free name, it should keep its bytes, date and read-only attribute; a
// name that exists (in any case) is never replaced, and nothing moves across drives or from a
// missing name.
TEST_F(MoveMachine, MoveFileRenamesWithoutReplacing) {
  Write("C/Sub/DRIVER.SYS", "the driver");
  Write("C/TAKEN.SYS", "taken");
  Write("D/OTHER.SYS", "other");
  const std::string host = m_.root() + "/C/Sub/DRIVER.SYS";
  std::filesystem::permissions(host, std::filesystem::perms::owner_read);
  const auto date = std::filesystem::last_write_time(host) - std::chrono::hours(24 * 900);
  std::filesystem::last_write_time(host, date);

  struct Case {
    const char* from;
    const char* to;
    ApiRet result;
  } cases[] = {
      {"C:\\sub\\driver.sys", "c:\\taken.sys", ERROR_ACCESS_DENIED},
      {"C:\\sub\\driver.sys", "D:\\DRIVER.SYS", ERROR_NOT_SAME_DEVICE},
      {"C:\\sub\\missing.sys", "C:\\FREE.SYS", ERROR_FILE_NOT_FOUND},
      {"C:\\sub", "C:\\FREE", ERROR_ACCESS_DENIED},
      {"C:\\sub\\driver.sys", "C:\\Kept.SYS", NO_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Os().MoveFile(c.from, c.to), c.result) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Read("C/TAKEN.SYS"), "taken");
  EXPECT_EQ(Read("D/OTHER.SYS"), "other");
  EXPECT_FALSE(std::filesystem::exists(host));
  const std::string kept = m_.root() + "/C/Kept.SYS";
  EXPECT_EQ(Read("C/Kept.SYS"), "the driver");
  EXPECT_EQ(std::filesystem::last_write_time(kept), date);
  EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read);
  // The layer finds it under its new name at once, and the old one is gone.
  FileStatus status;
  EXPECT_EQ(Os().QueryPathInfo("C:\\KEPT.SYS", &status), NO_ERROR);
  EXPECT_TRUE(status.readOnly);
  EXPECT_EQ(Os().QueryPathInfo("C:\\SUB\\DRIVER.SYS", &status), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace platform
