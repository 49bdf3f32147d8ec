// Control flow of the batch interpreter: frames, lines, labels, expansion, redirection.
#include "tools/cmd/batch.h"

#include <cstring>

#include "platform/env.h"
#include "platform/paths.h"
#include "tools/cmd/text.h"

extern char** environ;

namespace quarix {

using cmdtext::SplitFirstWord;
using cmdtext::TrimLeft;
using cmdtext::Upper;

BatchInterpreter::BatchInterpreter(FILE* console) : console_(console) {
  // The environment is copied in with upper-cased names, so lookups ignore case. Entries with no
  // '=' or an empty name are skipped, and a later name that differs only in case overwrites an
  // earlier one.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr || eq == *e) continue;
    variables_[Upper(std::string(*e, static_cast<size_t>(eq - *e)))] = eq + 1;
  }
}

bool BatchInterpreter::IsBuiltin(const std::string& word) {
  static const char* const kBuiltins[] = {"ECHO",  "REM", "SET",   "IF", "GOTO",  "COPY", "DEL",
                                          "ERASE", "MD",  "MKDIR", "CD", "CHDIR", "CALL", "EXIT"};
  const std::string upper = Upper(word);
  // Any word that starts with "ECHO." counts, which matches the prefix test in Dispatch.
  if (upper.rfind("ECHO.", 0) == 0) return true;
  for (const char* b : kBuiltins) {
    if (upper == b) return true;
  }
  return false;
}

const std::string* BatchInterpreter::Variable(const std::string& name) const {
  auto it = variables_.find(Upper(name));
  return it == variables_.end() ? nullptr : &it->second;
}

int BatchInterpreter::RunBatch(const std::string& file, const std::vector<std::string>& args) {
  const std::string path = FindBatchFile(file);
  // A missing file and an unreadable one get the same message and result 1.
  if (path.empty() || !CallBatch(path, args)) {
    std::fprintf(console_, "quarix-cmd: cannot find the batch file \"%s\"\n", file.c_str());
    return 1;
  }
  // exitCode_ is used once Exit has set it to a non-negative value; otherwise the last error level
  // is returned.
  return exitCode_ >= 0 ? exitCode_ : errorLevel_;
}

int BatchInterpreter::RunCommandLine(const std::string& line) {
  // There is no frame here, so %0 to %9 expand to nothing and the line is not echoed.
  Execute(Expand(line), false);
  return exitCode_ >= 0 ? exitCode_ : errorLevel_;
}

bool BatchInterpreter::ReadBatchLines(const std::string& file, std::vector<std::string>* lines) {
  platform::File stream;
  if (platform::Os().OpenFile(file, "rb", &stream) != platform::NO_ERROR) return false;
  platform::LineReader in(stream);
  lines->clear();
  std::string line;
  // Lines are split on LF and one CR before it is dropped, so CRLF and LF files read alike. Blank
  // lines are kept, so line indexes stay valid for Goto.
  for (int c; (c = in.ReadChar()) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // A last line without a newline is kept. A file that ends in a newline adds no empty line.
  if (!line.empty()) lines->push_back(line);
  return in.error() == platform::NO_ERROR;
}

bool BatchInterpreter::CallBatch(const std::string& file, const std::vector<std::string>& args) {
  Frame frame;
  if (!ReadBatchLines(file, &frame.lines)) return false;
  frame.args = args;
  frames_.push_back(std::move(frame));
  const size_t depth = frames_.size();
  while (!exitAll_) {
    // The frame is looked up by its depth on each pass, because nested calls push onto frames_ and
    // can move its elements.
    Frame& current = frames_[depth - 1];
    // finished is set by goto :eof, exit /b, a missing label or a chained file that cannot be
    // read.
    if (current.finished || current.next >= current.lines.size()) break;
    // linesRun_ counts lines across all frames, so a goto loop with no end stops everything once
    // lineLimit_ is reached.
    if (linesRun_ >= lineLimit_) {
      exitAll_ = true;
      break;
    }
    ++linesRun_;
    // The line is copied and next is advanced before Execute, because goto changes next and
    // chaining replaces lines.
    const std::string raw = current.lines[current.next++];
    Execute(Expand(raw), true);
  }
  // The frame is popped however it ended. The result is true once the file was read, even if the
  // line limit stopped it.
  frames_.pop_back();
  return true;
}

std::string BatchInterpreter::Expand(const std::string& line) const {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // A '%' at the very end of the line is kept as it is.
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      // %0 is the batch name as typed and %1 to %9 are its arguments. Missing arguments, or any
      // digit with no frame, expand to nothing.
      const size_t n = static_cast<size_t>(next - '0');
      if (!frames_.empty() && n < frames_.back().args.size()) out += frames_.back().args[n];
      ++i;
    } else {
      // With no closing '%', the '%' is kept literally and scanning goes on after it. Expansion is
      // a single pass, so a value that contains '%' is not expanded again.
      const size_t close = line.find('%', i + 1);
      if (close == std::string::npos) {
        out += line[i];
        continue;
      }
      // An undefined variable expands to nothing inside a batch file.
      if (const std::string* value = Variable(line.substr(i + 1, close - i - 1))) out += *value;
      i = close;
    }
  }
  return out;
}

void BatchInterpreter::Execute(std::string line, bool echoAllowed) {
  line = TrimLeft(line);
  bool silent = false;
  // '@' hides the echo of this line only.
  if (!line.empty() && line[0] == '@') {
    silent = true;
    line = TrimLeft(line.substr(1));
  }
  if (line.empty() || line[0] == ':') return;  // labels are only goto targets
  // The drive number is 1-based, so drive 3 with directory X echoes as "C:\X>line".
  if (echoOn_ && echoAllowed && !silent) {
    const uint32_t drive = platform::Os().QueryCurrentDisk();
    std::string dir;
    platform::Os().QueryCurrentDir(drive, &dir);
    std::fprintf(console_, "%c:\\%s>%s\n", static_cast<char>('A' + drive - 1), dir.c_str(),
                 line.c_str());
  }
  std::string word, rest;
  SplitFirstWord(line, &word, &rest);
  // REM returns before redirection is parsed, so a '>' in a remark creates no file.
  if (Upper(word) == "REM") return;

  // The first ">" outside quotes redirects the output: ">" replaces the file, ">>" appends.
  std::string target;
  bool append = false;
  bool quoted = false;
  // The rest of the line after the first unquoted '>' is the target, so "echo hi > out.txt" runs
  // "echo hi" with target "out.txt".
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] != '>' || quoted) continue;
    append = i + 1 < line.size() && line[i + 1] == '>';
    target = cmdtext::Unquote(cmdtext::Trim(line.substr(i + (append ? 2 : 1))));
    line = cmdtext::Trim(line.substr(0, i));
    break;
  }
  std::string out;
  Dispatch(line, &out);
  if (target.empty()) {
    std::fputs(out.c_str(), console_);
    std::fflush(console_);
  } else if (!out.empty()) {
    WriteOutput(out, target, append);
  }
}

void BatchInterpreter::Dispatch(const std::string& line, std::string* out) {
  std::string word, rest;
  SplitFirstWord(line, &word, &rest);
  const std::string command = Upper(word);
  // This is tested before the builtins because "echo.text" has no space to split it from "echo".
  if (command.rfind("ECHO.", 0) == 0) {
    // "echo." prints its text after the dot, or an empty line.
    const std::string text = TrimLeft(line).substr(5);
    *out += text + "\n";
    return;
  }
  // "d:" selects drive 4; command is already upper-cased.
  if (command.size() == 2 && command[1] == ':') {
    if (platform::Os().SetDefaultDisk(static_cast<uint32_t>(command[0] - 'A' + 1)) !=
        platform::NO_ERROR) {
      *out += "quarix-cmd: the drive " + word + " does not exist\n";
      errorLevel_ = 1;
    }
    return;
  }
  if (command == "ECHO") return Echo(rest, out);
  if (command == "REM") return;
  if (command == "SET") return Set(rest, out);
  if (command == "IF") return If(rest, out);
  if (command == "GOTO") return Goto(rest, out);
  if (command == "COPY") return Copy(rest, out);
  if (command == "DEL" || command == "ERASE") return Delete(rest, out);
  if (command == "MD" || command == "MKDIR") return MakeDir(rest, out);
  if (command == "CD" || command == "CHDIR") return ChangeDir(rest, out);
  if (command == "CALL") return Call(rest, out);
  if (command == "EXIT") return Exit(rest);

  // Another batch file: control passes to it and does not come back (use call for that). It takes
  // the running file's place rather than nesting inside it, so that files that chain to each other
  // without end loop as they would on the real system instead of exhausting the stack.
  const std::string file = FindBatchFile(cmdtext::Unquote(word));
  if (!file.empty()) {
    std::vector<std::string> args{word};
    for (auto& w : cmdtext::Words(rest)) args.push_back(w);
    // A top-level command line has no frame to replace, so the file runs in a new one.
    if (frames_.empty()) {
      CallBatch(file, args);
      return;
    }
    Frame& frame = frames_.back();
    // If the new file cannot be read, the frame ends instead of going back to the old file.
    if (!ReadBatchLines(file, &frame.lines)) {
      frame.finished = true;
      return;
    }
    frame.args = std::move(args);
    // CallBatch's loop goes on at the new file's first line in the same frame.
    frame.next = 0;
    return;
  }
  *out += "quarix-cmd: unknown command \"" + word + "\"\n";
  errorLevel_ = 1;
}

void BatchInterpreter::Goto(const std::string& rest, std::string* out) {
  // Outside a batch file, goto does nothing.
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  std::string label = Upper(cmdtext::Trim(rest));
  // Labels compare without case and with or without the colon. Only the first word after the colon
  // is the name, so ":loop here" matches "goto loop".
  if (!label.empty() && label[0] == ':') label.erase(0, 1);
  if (label == "EOF") {
    frame.finished = true;
    return;
  }
  // The search starts at the top, so the first of duplicate labels wins, and execution resumes on
  // the line after it.
  for (size_t i = 0; i < frame.lines.size(); ++i) {
    const std::string text = TrimLeft(frame.lines[i]);
    if (text.empty() || text[0] != ':') continue;
    std::string name, ignored;
    SplitFirstWord(text.substr(1), &name, &ignored);
    if (Upper(name) == label) {
      frame.next = i + 1;
      return;
    }
  }
  *out += "quarix-cmd: the label \"" + label + "\" was not found\n";
  // A missing label ends only the current file.
  frame.finished = true;
  errorLevel_ = 1;
}

void BatchInterpreter::Call(const std::string& rest, std::string* out) {
  std::string word, args;
  SplitFirstWord(rest, &word, &args);
  const std::string file = FindBatchFile(cmdtext::Unquote(word));
  if (file.empty()) {
    *out += "quarix-cmd: cannot find the batch file \"" + word + "\"\n";
    errorLevel_ = 1;
    return;
  }
  // A batch file that calls itself without end would exhaust the stack; a command processor
  // stops at a depth no real setup needs.
  if (frames_.size() >= kMaxCallDepth) {
    *out += "quarix-cmd: batch files call each other more than " + std::to_string(kMaxCallDepth) +
            " levels deep; stopped\n";
    errorLevel_ = 1;
    exitAll_ = true;
    return;
  }
  // The callee's %0 is the name as written.
  std::vector<std::string> callArgs{word};
  for (auto& w : cmdtext::Words(args)) callArgs.push_back(w);
  CallBatch(file, callArgs);
}

void BatchInterpreter::Exit(const std::string& rest) {
  std::vector<std::string> words = cmdtext::Words(rest);
  bool batchOnly = false;
  if (!words.empty() && Upper(words[0]) == "/B") {
    batchOnly = true;
    words.erase(words.begin());
  }
  // "exit N" sets the error level through atoi, so a non-number gives 0. With no number, the level
  // is kept.
  if (!words.empty()) errorLevel_ = std::atoi(words[0].c_str());
  if (batchOnly) {
    // "/B" ends only the current file; at top level it only sets the level.
    if (!frames_.empty()) frames_.back().finished = true;
    return;
  }
  // A plain exit stops every frame and fixes the interpreter's result.
  exitAll_ = true;
  exitCode_ = errorLevel_;
}

std::string BatchInterpreter::FindBatchFile(const std::string& name) const {
  if (name.empty()) return "";
  platform::FileStatus status;
  // The name is tried as given first, and directories never match.
  if ((platform::Os().QueryPathInfo(name, &status) == platform::NO_ERROR) && !status.isDirectory)
    return name;
  const size_t slash = name.find_last_of("\\/:");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // ".cmd" is added only when the last component has no dot, so "build" can find "build.cmd" but
  // "build.x" cannot.
  if (base.find('.') == std::string::npos) {
    const std::string withExtension = name + ".cmd";
    if ((platform::Os().QueryPathInfo(withExtension, &status) == platform::NO_ERROR) &&
        !status.isDirectory) {
      return withExtension;
    }
  }
  return "";
}

void BatchInterpreter::WriteOutput(const std::string& text, const std::string& target,
                                   bool append) {
  platform::File file;
  if (platform::Os().OpenFile(target, append ? "ab" : "wb", &file) != platform::NO_ERROR) {
    std::fprintf(console_, "quarix-cmd: cannot write \"%s\"\n", target.c_str());
    errorLevel_ = 1;
    return;
  }
  std::string lines;
  for (char c : text) {
    // Each LF is written as CRLF.
    if (c == '\n') lines += '\r';
    lines += c;
  }
  const bool written = file.Write(lines.data(), lines.size()) == platform::NO_ERROR;
  // Close runs even after a failed write, and the two failures share one message.
  if (file.Close() != platform::NO_ERROR || !written) {
    std::fprintf(console_, "quarix-cmd: cannot write \"%s\"\n", target.c_str());
    errorLevel_ = 1;
  }
}

}  // namespace quarix
