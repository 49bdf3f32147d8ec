#include "tools/uninstall/uninstall_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/env.h"
#include "testing/faulty_files.h"
#include "testing/machine.h"

namespace quarix {
namespace {

using quarix::testing::ScopedMachine;

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs the command in this process with its output caught.
Result RunCommand(const ScopedMachine& machine, std::vector<std::string> args) {
  args.insert(args.begin(), {"--machine", machine.root()});
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* out = open_memstream(&outText, &outSize);
  FILE* err = open_memstream(&errText, &errSize);
  Result result;
  result.code = UninstallCommand(args, out, err);
  std::fclose(out);
  std::fclose(err);
  result.out.assign(outText, outSize);
  result.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return result;
}

constexpr char kLog[] = "OS2/INSTALL/QUARIX.LOG";

// Sections 1 (ended), 2 (unattended, undone), 3 (cleaned up by the wizard) and 4 (still open),
// each with one file of its own.
const std::string kSections =
    "[P1]\r\n<Version>,1\r\n<Start>\r\n<FileInst>,C:\\ONE\\1.txt\r\n<End>\r\n"
    "[P2]\r\n<Version>,2\r\n<Start>\r\n<Unattended>\r\n<FileInst>,C:\\TWO\\2.txt\r\n"
    "<Uninstalled>,2\r\n"
    "[P3]\r\n<Version>,3\r\n<Start>\r\n<FileInst>,C:\\THREE\\3.txt\r\n<Removed>\r\n<End>\r\n"
    "[P4]\r\n<Version>,4\r\n<Start>\r\n<FileInst>,C:\\FOUR\\4.txt\r\n";

class UninstallCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.Write(std::string("C/") + kLog, kSections);
    for (const char* file : {"C/ONE/1.txt", "C/TWO/2.txt", "C/FOUR/4.txt"}) {
      machine_.Write(file, "x");
    }
  }
  std::string Log() { return machine_.Read(std::string("C/") + kLog); }

  ScopedMachine machine_{{.drives = "C"}};
};

// Given sections in every state, the list should show each; the default should undo the latest
// complete one not undone yet, and --section any other that is not undone.
TEST_F(UninstallCommandTest, ChoosesTheSection) {
  Result r = RunCommand(machine_, {"--list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "  1  P1 1  <End>\n  2  P2 2  unattended (no end record), undone\n"
            "  3  P3 3  <Removed>\n  4  P4 4  open (no end record)\n");

  r = RunCommand(machine_, {});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Undoing section 3 (P3 3), <Removed>, from line 12 of C:\\OS2\\INSTALL\\QUARIX.LOG:\n"
            "  C:\\THREE\\3.txt is gone already\n  folder C:\\THREE is gone already\n"
            "Undone: section 3 (P3 3).\n");
  EXPECT_EQ(Log(), kSections + "<Uninstalled>,3\r\n");

  r = RunCommand(machine_, {});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(',')), "Undoing section 1 (P1 1)");
  EXPECT_FALSE(machine_.Exists("C/ONE"));

  r = RunCommand(machine_, {});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG holds no complete installation that is "
            "not undone\n");
  r = RunCommand(machine_, {"--section", "2"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "quarix-uninstall: section 2 (P2 2) was undone already\n");
  EXPECT_TRUE(machine_.Exists("C/TWO/2.txt"));

  r = RunCommand(machine_, {"--section", "4"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(machine_.Exists("C/FOUR"));
  EXPECT_EQ(Log(), kSections + "<Uninstalled>,3\r\n<Uninstalled>,1\r\n<Uninstalled>,4\r\n");
}

// Given a command line the program does not take, it should say what is wrong and end with 2.
TEST_F(UninstallCommandTest, RefusesABadCommandLine) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--section", "x"}, "quarix-uninstall: --section takes a section number from 1, not 'x'\n"},
      {{"--section", "0"}, "quarix-uninstall: --section takes a section number from 1, not '0'\n"},
      {{"--section"},
       "quarix-uninstall: unknown or incomplete argument '--section'\n"
       "usage: quarix-uninstall [--machine DIR] [--list] [--dry-run] [--section N]\n"},
      {{"/U"},
       "quarix-uninstall: unknown or incomplete argument '/U'\n"
       "usage: quarix-uninstall [--machine DIR] [--list] [--dry-run] [--section N]\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(machine_, c.args);
    EXPECT_EQ(r.code, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(Log(), kSections);
}

// Given a log that cannot take the record of the undo, nothing should be undone.
TEST_F(UninstallCommandTest, ReadOnlyLogUndoesNothing) {
  ASSERT_EQ(platform::Os().SetReadOnly("C:\\OS2\\INSTALL\\QUARIX.LOG", true), platform::NO_ERROR);
  const Result r = RunCommand(machine_, {"--section", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG cannot be written (error 5): nothing "
            "was undone\n");
  EXPECT_TRUE(machine_.Exists("C/ONE/1.txt"));
  EXPECT_EQ(Log(), kSections);
}

// The log is opened to append on a full disk: the record of the undo fails after the undo.
quarix::testing::FaultyFiles FullLogDisk() {
  return quarix::testing::FaultyFiles(
      [](const std::string&, const char* mode) { return std::string(mode) == "ab"; },
      {.failWriteFrom = 1});
}

// Given a log whose record of the undo cannot be written, the program should say that the section
// may be undone again, and end with 1.
TEST_F(UninstallCommandTest, UnrecordedUndoCountsAsLeft) {
  quarix::testing::FaultyFiles full = FullLogDisk();
  platform::ScopedEnv scope(&full);
  const Result r = RunCommand(machine_, {"--section", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "quarix-uninstall: C:\\OS2\\INSTALL\\QUARIX.LOG could not record the undo: section 1 "
            "(P1 1) may be undone again\n");
  EXPECT_FALSE(machine_.Exists("C/ONE"));
  EXPECT_EQ(Log(), kSections);
}

// Given a log whose last line was cut by a failed write, the program should say so, set the line
// aside and undo from the rest.
TEST_F(UninstallCommandTest, CutLastLineIsSetAside) {
  machine_.Write(std::string("C/") + kLog, kSections + "<FileInst>,C:\\FOUR\\4.t");
  const Result r = RunCommand(machine_, {"--section", "4"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "quarix-uninstall: note: line 22 of C:\\OS2\\INSTALL\\QUARIX.LOG was cut short by a "
            "write that failed; it is not used\n");
  EXPECT_FALSE(machine_.Exists("C/FOUR"));
}

}  // namespace
}  // namespace quarix
