#include "tools/cmd/batch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/env.h"
#include "testing/host_files.h"
#include "testing/machine.h"

namespace quarix {
namespace {

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Host("C:\\VORN\\disk"));
    platform::Os().SetCurrentDir("C:\\VORN\\disk");
  }

  std::string Host(const std::string& os2) { return machine_.HostOf(os2); }
  void Write(const std::string& os2, const std::string& text) {
    quarix::testing::WriteHostFile(Host(os2), text);
  }
  std::string Read(const std::string& os2) { return quarix::testing::ReadHostFile(Host(os2)); }
  // Runs C:\VORN\disk\t.cmd with the arguments; returns the console text.
  std::string Run(const std::string& script, const std::vector<std::string>& args, int* code) {
    Write("C:\\VORN\\disk\\t.cmd", script);
    FILE* console = std::tmpfile();
    BatchInterpreter interpreter(console);
    *code = interpreter.RunBatch("C:\\VORN\\disk\\t.cmd", args);
    std::fflush(console);
    std::rewind(console);
    std::string text;
    for (int c; (c = std::fgetc(console)) != EOF;) text += static_cast<char>(c);
    std::fclose(console);
    return text;
  }

  quarix::testing::ScopedMachine machine_;
};

// Given small scripts, we should see their output, exit code and files.
TEST_F(BatchTest, RunsScripts) {
  setenv("QUARIX_TEST_GREETING", "hello", 1);
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> args;
    const char* console;
    int code;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"echo and arguments",
       "@echo off\r\necho %0 got %1 and %2\r\necho.\r\n",
       {"t", "qeb", "/u"},
       "t got qeb and /u\n\n",
       0,
       {}},
      {"echo on shows the commands", "echo hi\r\n", {"t"}, "C:\\VORN\\disk>echo hi\nhi\n", 0, {}},
      // A file that calls itself without end stops at the depth limit instead of exhausting the
      // stack; nothing after the call runs.
      {"endless call of itself",
       "@echo off\r\ncall %0\r\necho after the call\r\n",
       {"t"},
       "quarix-cmd: batch files call each other more than 100 levels deep; stopped\n",
       1,
       {}},
      {"redirection",
       "@echo off\r\necho one> out.txt\r\necho two >> out.txt\r\necho 100%%\r\n",
       {"t"},
       "100%\n",
       0,
       {{"C:\\VORN\\disk\\out.txt", "one\r\ntwo\r\n"}}},
      {"variables",
       "@echo off\r\nset DEST=C:\\VORN\r\necho %dest%;%QUARIX_TEST_GREETING%;%NOPE%;\r\n"
       "set DEST=\r\necho [%DEST%]\r\n",
       {"t"},
       "C:\\VORN;hello;;\n[]\n",
       0,
       {}},
      {"if exist and goto",
       "@echo off\r\nif exist C:\\CONFIG.SYS goto found\r\necho missing\r\n:found\r\n"
       "if not exist C:\\NOPE.SYS echo no nope\r\nif exist C:\\NOPE.SYS echo nope\r\n",
       {"t"},
       "no nope\n",
       0,
       {}},
      {"string comparison",
       "@echo off\r\nif \"%1\"==\"qeb\" echo is qeb\r\nif not \"%1\"==\"x\" echo not x\r\n"
       "if %2==/u echo unattended\r\nif \"%1\"==\"QEB\" echo case\r\n",
       {"t", "qeb", "/u"},
       "is qeb\nnot x\nunattended\n",
       0,
       {}},
      {"files",
       "@echo off\r\nmd C:\\NEW\r\necho data> C:\\NEW\\a.txt\r\n"
       "copy C:\\NEW\\a.txt C:\\NEW\\b.txt\r\ncopy C:\\NEW\\a.txt C:\\VORN\r\n"
       "del C:\\NEW\\a.txt\r\n",
       {"t"},
       "        1 file(s) copied.\n        1 file(s) copied.\n",
       0,
       {{"C:\\NEW\\b.txt", "data\r\n"}, {"C:\\VORN\\a.txt", "data\r\n"}}},
      {"call returns, exit ends",
       "@echo off\r\ncall sub x\r\necho back\r\nexit 7\r\necho never\r\n",
       {"t"},
       "sub x\nback\n",
       7,
       {}},
      {"exit /b ends the called file only",
       "@echo off\r\ncall sub2\r\necho after\r\n",
       {"t"},
       "in sub2\nafter\n",
       0,
       {}},
      {"goto eof and missing label",
       "@echo off\r\ngoto nowhere\r\necho never\r\n",
       {"t"},
       "quarix-cmd: the label \"NOWHERE\" was not found\n",
       1,
       {}},
      {"labels without regard to case",
       "@echo off\r\ngoto End\r\necho skipped\r\n:END\r\necho end\r\n",
       {"t"},
       "end\n",
       0,
       {}},
      {"unknown command",
       "@echo off\r\nfrobnicate\r\necho still\r\n",
       {"t"},
       "quarix-cmd: unknown command \"frobnicate\"\nstill\n",
       1,
       {}},  // its error level stays
      {"rem", "@echo off\r\nrem echo hidden > x.txt\r\n", {"t"}, "", 0, {}},
  };
  Write("C:\\VORN\\disk\\sub.cmd", "@echo off\r\necho sub %1\r\n");
  Write("C:\\VORN\\disk\\sub2.cmd", "@echo off\r\necho in sub2\r\nexit /b\r\necho not here\r\n");
  for (const Case& c : cases) {
    int code = -1;
    EXPECT_EQ(Run(c.script, c.args, &code), c.console) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    for (const auto& [path, content] : c.files) EXPECT_EQ(Read(path), content) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\VORN\\disk\\x.txt")));
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\NEW\\a.txt")));
}

// Given a chain of 150 files, each naming the next as a command, we should run the last in the
// place of the first: it may still call another file, and the chain never nests 150 deep (which
// files chaining to each other without end would take to a stack overflow).
TEST_F(BatchTest, ChainedFileTakesThePlaceOfTheRunningOne) {
  for (int i = 0; i < 150; ++i) {
    Write("C:\\VORN\\disk\\c" + std::to_string(i) + ".cmd",
          "@echo off\r\nc" + std::to_string(i + 1) + " %1\r\necho never\r\n");
  }
  Write("C:\\VORN\\disk\\c150.cmd", "@echo off\r\ncall sub %1\r\n");
  Write("C:\\VORN\\disk\\sub.cmd", "@echo off\r\necho sub %1\r\n");
  int code = -1;
  EXPECT_EQ(Run("@echo off\r\nc0 end\r\necho never\r\n", {"t"}, &code), "sub end\n");
  EXPECT_EQ(code, 0);
}

// Given a limit on lines, we should stop a file that loops without end once that many ran.
TEST_F(BatchTest, LineLimitStopsAnEndlessLoop) {
  Write("C:\\VORN\\disk\\loop.cmd", "@echo off\r\n:top\r\necho x>> n.txt\r\ngoto top\r\n");
  FILE* console = std::tmpfile();
  BatchInterpreter interpreter(console);
  interpreter.LimitLines(22);  // "@echo off" and ":top", then ten rounds of echo and goto
  interpreter.RunBatch("C:\\VORN\\disk\\loop.cmd", {"loop"});
  std::fclose(console);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "x\r\n";
  EXPECT_EQ(Read("C:\\VORN\\disk\\n.txt"), expected);
}

// Given a file name without extension, we should find the .cmd file; a missing one fails.
TEST_F(BatchTest, FindsTheBatchFile) {
  Write("C:\\VORN\\disk\\setup.cmd", "@echo off\r\necho setup %1\r\n");
  FILE* console = std::tmpfile();
  BatchInterpreter interpreter(console);
  EXPECT_EQ(interpreter.RunBatch("SETUP", {"SETUP", "qeb"}), 0);
  EXPECT_EQ(interpreter.RunBatch("C:\\nothing.cmd", {"C:\\nothing.cmd"}), 1);
  std::rewind(console);
  char text[256] = {};
  std::fread(text, 1, sizeof text - 1, console);
  std::fclose(console);
  EXPECT_EQ(std::string(text),
            "setup qeb\nquarix-cmd: cannot find the batch file \"C:\\nothing.cmd\"\n");
}

}  // namespace
}  // namespace quarix
