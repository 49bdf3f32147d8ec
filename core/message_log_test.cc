#include "core/message_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "core/install_context.h"
#include "core/messages.h"
#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/machine.h"
#include "testing/recording_ui.h"

namespace quarix {
namespace {

using quarix::testing::RecordingUi;
using quarix::testing::ScopedMachine;
using quarix::testing::ScopedUi;

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Given a message of one or more lines, the log should get one stamped line per line of it, each
// ending in CR LF; a final line end starts no empty line, and an empty message is a stamp alone.
TEST(MessageLogTest, LinesOfAText) {
  const time_t when = LocalTime(2024, 5, 6, 7, 8, 9);
  struct Case {
    std::string text;
    std::string lines;
  } cases[] = {
      {"Installing files...", "2024-05-06 07:08:09 Installing files...\r\n"},
      {"first\nsecond", "2024-05-06 07:08:09 first\r\n2024-05-06 07:08:09 second\r\n"},
      {"first\r\nsecond\r\n", "2024-05-06 07:08:09 first\r\n2024-05-06 07:08:09 second\r\n"},
      {"a\n\nb", "2024-05-06 07:08:09 a\r\n2024-05-06 07:08:09 \r\n2024-05-06 07:08:09 b\r\n"},
      {"", "2024-05-06 07:08:09 \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageLogLines(when, c.text), c.lines) << c.text;
}

class MessageLogFileTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseMessageLog(0); }
  ScopedMachine machine_{{.drives = "C"}};
  InstallContext ctx_;
  RecordingUi ui_;
  ScopedUi scope_{ctx_, &ui_};
};

// Given a log with the lines of an earlier run, a run should append its start line, every message
// of ShowMessage and ReportError, and its exit code after them, leaving the earlier lines as they
// were; and a log closed once takes nothing more.
TEST_F(MessageLogFileTest, AppendsMessagesAndTheExitCode) {
  machine_.Write("C/FLEET.LOG", "earlier run\r\n");
  ASSERT_EQ(OpenMessageLog("C:\\FLEET.LOG", "setup.exe /U /L1:C:\\FLEET.LOG"), platform::NO_ERROR);
  ShowMessage(ctx_, "Installing files...");
  ReportError(ctx_, "Failed to extract file %s", "a.txt");
  CloseMessageLog(5);
  RecordMessage(ctx_.ui(), "after the end");
  CloseMessageLog(0);

  const std::string log = machine_.Read("C/FLEET.LOG");
  const std::string stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ";
  EXPECT_TRUE(std::regex_match(
      log,
      std::regex("earlier run\r\n" + stamp + "Started: setup\\.exe /U /L1:C:\\\\FLEET\\.LOG\r\n" +
                 stamp + "Installing files\\.\\.\\.\r\n" + stamp +
                 "Failed to extract file a\\.txt\r\n" + stamp + "Exit code 5\r\n")))
      << log;
  // The messages were shown as ever.
  EXPECT_EQ(ui_.messageTexts(),
            (std::vector<std::string>{"Installing files...", "Failed to extract file a.txt"}));
}

// Given a log path in a folder that does not exist, opening should say so and keep no log; the
// messages are shown as without a log.
TEST_F(MessageLogFileTest, AFolderThatDoesNotExistKeepsNoLog) {
  EXPECT_EQ(OpenMessageLog("C:\\NOFOLDER\\A.LOG", "setup.exe"), platform::ERROR_PATH_NOT_FOUND);
  ShowMessage(ctx_, "shown");
  EXPECT_EQ(ui_.messageTexts(), std::vector<std::string>{"shown"});
  EXPECT_FALSE(machine_.Exists("C/NOFOLDER"));
}

// A machine whose files are on a full disk: every write fails.
quarix::testing::FaultyFiles FullDisk() {
  return quarix::testing::FaultyFiles(quarix::testing::AnyFile, {.failWriteFrom = 1});
}

// Given a log on a full disk, opening should fail on the start line and keep no log: the messages
// are shown without a word about the log, whose failure the caller reports.
TEST_F(MessageLogFileTest, AFullDiskKeepsNoLog) {
  quarix::testing::FaultyFiles full = FullDisk();
  platform::ScopedEnv scope(&full);
  // The start line fails already: the caller is told, and no log is kept.
  EXPECT_EQ(OpenMessageLog("C:\\A.LOG", "setup.exe /U"), platform::ERROR_DISK_FULL);
  ShowMessage(ctx_, "first");
  ShowMessage(ctx_, "second");
  EXPECT_EQ(ui_.messageTexts(), (std::vector<std::string>{"first", "second"}));
}

// A machine whose files take their first write and fail every later one, as a disk that fills up
// after the log's start line.
quarix::testing::FaultyFiles FillingDisk() {
  return quarix::testing::FaultyFiles(quarix::testing::AnyFile, {.failWriteFrom = 2});
}

// Given a log that fails after its start line, the first message should still be shown, after one
// message that names the log and says the installation goes on without it; later messages are
// shown without another report.
TEST_F(MessageLogFileTest, AWriteFailureDuringTheRunIsReportedOnce) {
  quarix::testing::FaultyFiles disk = FillingDisk();
  platform::ScopedEnv scope(&disk);
  ASSERT_EQ(OpenMessageLog("C:\\A.LOG", "setup.exe /U"), platform::NO_ERROR);
  ShowMessage(ctx_, "first");
  ReportError(ctx_, "second");
  CloseMessageLog(5);
  EXPECT_EQ(ui_.messageTexts(),
            (std::vector<std::string>{"The log file C:\\A.LOG could not be written (the disk is "
                                      "full); the installation goes on without it.",
                                      "first", "second"}));
}

}  // namespace
}  // namespace quarix
