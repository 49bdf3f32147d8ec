#include "app/terminal_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "core/messages.h"
#include "payload/archive.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"
#include "testing/terminal_screen.h"
#include "testing/zip.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::ScopedUi;
using quarix::testing::TerminalScreen;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Given counts of files and bytes, the line should say both with the bytes' share, or the files'
// alone when there are no bytes to count; counts beyond their total are the total.
TEST(TerminalProgressTest, ProgressLineTable) {
  struct Case {
    uint32_t files, filesTotal;
    uint64_t bytes, bytesTotal;
    std::string line;
  } cases[] = {
      {0, 40, 0, 3565158, "0 of 40 files, 0 bytes of 3.4 MiB (0%)"},
      {12, 40, 1258291, 3565158, "12 of 40 files, 1.2 MiB of 3.4 MiB (35%)"},
      {40, 40, 3565158, 3565158, "40 of 40 files, 3.4 MiB of 3.4 MiB (100%)"},
      {1, 2, 1, 1023, "1 of 2 files, 1 byte of 1023 bytes (0%)"},
      {1, 2, 1024, 2048, "1 of 2 files, 1.0 KiB of 2.0 KiB (50%)"},
      {3, 10, 0, 0, "3 of 10 files (30%)"},
      {0, 0, 0, 0, "0 of 0 files (100%)"},
      {7, 5, 900, 800, "5 of 5 files, 800 bytes of 800 bytes (100%)"},
      {1, 1, 5ull << 30, 5ull << 30, "1 of 1 files, 5.0 GiB of 5.0 GiB (100%)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.files, c.filesTotal, c.bytes, c.bytesTotal), c.line);
  }
}

// Standard output into a file for the length of a test (the progress display writes to it).
class CapturedStdout {
 public:
  CapturedStdout() : path_(dir_.path + "/out") {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    dup2(fileno(file), STDOUT_FILENO);
    std::fclose(file);
  }
  ~CapturedStdout() { Restore(); }
  std::string Text() {
    Restore();
    return quarix::testing::ReadHostFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  quarix::testing::TempDir dir_;
  std::string path_;
  int saved_ = -1;
};

class TerminalProgressUiTest : public ::testing::Test {
 protected:
  // A package of two files, 3000 and 1000 bytes, after the auxiliary package.
  InstallerMachine machine_{{{.zip = MakeZip({{"driver.tab", ""}}), .entryCount = 1},
                             {.zip = MakeZip({{"USERDIR/a.txt", std::string(3000, 'a')},
                                              {"USERDIR/b.txt", std::string(1000, 'b')}}),
                              .entryCount = 2}}};
  std::chrono::steady_clock::time_point now_{};
  TerminalProgressUi ui_{machine_.state(), 30, [this] { return now_; }};
  ScopedUi scope_{machine_.ctx(), &ui_};
};

// Given a run with a message in its middle, the terminal should show the console's lines alone,
// each whole, the progress line drawn below "Installing files..." and again below the message, no
// more often than five times a second but always at the package's last file, cut to the terminal's
// width, and gone at the end.
TEST_F(TerminalProgressUiTest, DrawsBetweenMessagesAndClearsAtTheEnd) {
  CapturedStdout out;
  ASSERT_EQ(OpenPackageArchive(machine_.ctx(), 1), 1);
  ui_.PackageStarted();
  machine_.state().filesDone = 1;
  now_ += std::chrono::milliseconds(150);
  ui_.ProgressChanged();  // too soon after the first drawing
  ShowMessage(machine_.ctx(), "A message in the middle of the run");
  machine_.state().filesDone = 2;
  ui_.ProgressChanged();  // the last file: drawn at once
  ui_.RunDone();
  ShowMessage(machine_.ctx(), "Installation finished.");
  const std::string text = out.Text();

  EXPECT_EQ(TerminalScreen(text),
            (std::vector<std::string>{"Installing files...", "A message in the middle of the run",
                                      "Installation finished."}))
      << text;
  // Drawn at 0, after the message (at 1), at the last file; 29 columns at most.
  EXPECT_NE(text.find("\r0 of 2 files, 0 bytes of 3.9 "), std::string::npos) << text;
  EXPECT_NE(text.find("\r1 of 2 files, 2.9 KiB of 3.9 "), std::string::npos) << text;
  EXPECT_NE(text.find("\r2 of 2 files, 3.9 KiB of 3.9 "), std::string::npos) << text;
  EXPECT_EQ(Count(text, " files, "), 3u) << text;
  EXPECT_EQ(text.find("KiB ("), std::string::npos) << text;
}

// Given progress reports faster than the pace, only those at least 200 ms after the last drawing
// should be drawn.
TEST_F(TerminalProgressUiTest, KeepsItsPace) {
  machine_.SetPackages({{.zip = MakeZip({{"driver.tab", ""}}), .entryCount = 1},
                        {.zip = MakeZip(std::vector<quarix::testing::ZipEntry>(
                             50, quarix::testing::ZipEntry{"USERDIR/x.txt", "x"})),
                         .entryCount = 50}});
  CapturedStdout out;
  ASSERT_EQ(OpenPackageArchive(machine_.ctx(), 1), 1);
  ui_.PackageStarted();
  for (uint32_t done = 1; done < 50; ++done) {
    now_ += std::chrono::milliseconds(50);
    machine_.state().filesDone = done;
    ui_.ProgressChanged();
  }
  ui_.RunDone();
  const std::string text = out.Text();
  // 49 reports over 2.45 s: the first drawing, one each 200 ms (12), none at 50 of 50 (not
  // reported here).
  EXPECT_EQ(Count(text, " files, "), 13u) << text;
  EXPECT_EQ(TerminalScreen(text), std::vector<std::string>{"Installing files..."});
}

}  // namespace
}  // namespace quarix
