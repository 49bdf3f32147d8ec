// A small command processor for .cmd batch files on the emulated machine: @echo off, echo with ">"
// and ">>" redirection, rem, set, if [not] exist, if "a"=="b", if errorlevel, goto and labels,
// copy, del, md, cd, call, exit, %0-%9, %NAME% and %%.
//
// Every path is an OS/2 path resolved through the platform layer in the current machine. Output
// goes to a FILE* (the session's log); files written by redirection get CR LF line ends as on the
// real system. Not thread-safe: one interpreter per process.
#ifndef QUARIX_TOOLS_CMD_BATCH_H_
#define QUARIX_TOOLS_CMD_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quarix {

// How deep batch files may call one another.
inline constexpr size_t kMaxCallDepth = 100;

class BatchInterpreter {
 public:
  // Variables start from the process environment (names compared without regard to case).
  explicit BatchInterpreter(FILE* console);

  // Runs a batch file (an OS/2 path; ".cmd" is tried when the name has no extension). args[0] is %0
  // as given. Returns the exit code: the one of "exit N", else the last error level.
  int RunBatch(const std::string& file, const std::vector<std::string>& args);
  // Runs one command line (as "/c echo hi" does).
  int RunCommandLine(const std::string& line);

  // Stops every batch file, as "exit" does, once `count` lines have run in all; for a caller
  // that runs batch text it cannot trust to end (a loop of goto is a batch file's right).
  // Unlimited until called.
  void LimitLines(size_t count) { lineLimit_ = count; }

  // True when the word is one of the built-in commands.
  static bool IsBuiltin(const std::string& word);

  const std::string* Variable(const std::string& name) const;

 private:
  struct Frame {
    std::vector<std::string> lines;
    std::vector<std::string> args;
    size_t next = 0;  // index of the next line
    bool finished = false;
  };

  // The lines of a batch file without their line ends; false when it cannot be read.
  static bool ReadBatchLines(const std::string& file, std::vector<std::string>* lines);
  // Runs a file in a new frame until it ends; false when the file cannot be read.
  bool CallBatch(const std::string& file, const std::vector<std::string>& args);
  // Expands %0-%9 (from the current frame), %NAME% and %%.
  std::string Expand(const std::string& line) const;
  // Executes an expanded line: echo prefix, redirection, then the command.
  void Execute(std::string line, bool echoAllowed);
  // Runs a command without redirection; output is appended to *out.
  void Dispatch(const std::string& line, std::string* out);

  void Echo(const std::string& rest, std::string* out);
  void Set(const std::string& rest, std::string* out);
  void If(const std::string& rest, std::string* out);
  void Goto(const std::string& rest, std::string* out);
  void Copy(const std::string& rest, std::string* out);
  void Delete(const std::string& rest, std::string* out);
  void MakeDir(const std::string& rest, std::string* out);
  void ChangeDir(const std::string& rest, std::string* out);
  void Call(const std::string& rest, std::string* out);
  void Exit(const std::string& rest);

  // Finds the batch file for a name; empty when there is none.
  std::string FindBatchFile(const std::string& name) const;
  void WriteOutput(const std::string& text, const std::string& target, bool append);

  FILE* console_;
  std::map<std::string, std::string> variables_;  // upper-case names
  std::vector<Frame> frames_;
  bool echoOn_ = true;
  bool exitAll_ = false;
  int errorLevel_ = 0;
  int exitCode_ = -1;  // set by "exit N"
  size_t lineLimit_ = SIZE_MAX;
  size_t linesRun_ = 0;
};

}  // namespace quarix

#endif  // QUARIX_TOOLS_CMD_BATCH_H_
