// The built-in commands that act on text, variables and files.
#include <cstdlib>

#include "platform/env.h"
#include "platform/paths.h"
#include "tools/cmd/batch.h"
#include "tools/cmd/text.h"

namespace quarix {

using cmdtext::Trim;
using cmdtext::Upper;

namespace {

// The next word of text, a quoted one kept with its quotes; *rest is what follows it.
void TakeToken(const std::string& text, std::string* token, std::string* rest) {
  // The quoted flag lets blanks into the token, so `"a b" echo x` gives the token `"a b"` with its
  // quotes kept and the rest `echo x`. An unclosed quote takes all the remaining text.
  const std::string t = cmdtext::TrimLeft(text);
  size_t i = 0;
  bool quoted = false;
  while (i < t.size() && (quoted || (t[i] != ' ' && t[i] != '\t'))) {
    if (t[i] == '"') quoted = !quoted;
    ++i;
  }
  *token = t.substr(0, i);
  *rest = cmdtext::TrimLeft(t.substr(i));
}

// Arguments without switches ("/Y", "/B"...), which these commands accept and ignore.
std::vector<std::string> PathArguments(const std::string& rest) {
  std::vector<std::string> paths;
  // Words has already removed quotes, so a quoted switch such as "/Y" is dropped as well. With no
  // paths, Delete and MakeDir do nothing and Copy reports an error.
  for (auto& w : cmdtext::Words(rest)) {
    if (!w.empty() && w[0] != '/') paths.push_back(w);
  }
  return paths;
}

std::string FileName(const std::string& path) {
  // Cuts after the last backslash, slash or colon: "C:\NEW\a.txt" and "C:a.txt" both give "a.txt",
  // and a trailing separator gives an empty name.
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void BatchInterpreter::Echo(const std::string& rest, std::string* out) {
  // Only the trimmed, upper-cased word is tested, so " off " also switches echo off. Any other
  // text, blanks included, is printed untrimmed.
  const std::string word = Upper(Trim(rest));
  if (word == "OFF" || word == "ON") {
    echoOn_ = word == "ON";
  } else if (rest.empty()) {
    *out += echoOn_ ? "ECHO is on.\n" : "ECHO is off.\n";
  } else {
    *out += rest + "\n";
  }
}

void BatchInterpreter::Set(const std::string& rest, std::string* out) {
  const size_t eq = rest.find('=');
  if (eq == std::string::npos) {
    const std::string prefix = Upper(Trim(rest));
    for (const auto& [name, value] : variables_) {
      if (name.compare(0, prefix.size(), prefix) == 0) *out += name + "=" + value + "\n";
    }
    return;
  }
  // Only the name is trimmed and upper-cased; the value keeps its blanks. So "set A= " stores one
  // blank, while "set A=" removes A.
  const std::string name = Upper(Trim(rest.substr(0, eq)));
  const std::string value = rest.substr(eq + 1);
  if (value.empty()) {
    variables_.erase(name);
  } else {
    variables_[name] = value;
  }
}

void BatchInterpreter::If(const std::string& rest, std::string* out) {
  // A leading NOT is taken off and the next word is read again, so the same three condition forms
  // serve both senses.
  std::string word, after;
  cmdtext::SplitFirstWord(rest, &word, &after);
  bool negate = false;
  std::string condition = rest;
  if (Upper(word) == "NOT") {
    negate = true;
    condition = after;
    cmdtext::SplitFirstWord(condition, &word, &after);
  }
  bool holds = false;
  std::string command;
  if (Upper(word) == "EXIST") {
    std::string path;
    TakeToken(after, &path, &command);
    platform::FileStatus status;
    holds = (platform::Os().QueryPathInfo(cmdtext::Unquote(path), &status) == platform::NO_ERROR);
  } else if (Upper(word) == "ERRORLEVEL") {
    std::string level;
    TakeToken(after, &level, &command);
    // atoi gives 0 for text that is not a number. Level 1 satisfies "errorlevel 0" and "errorlevel
    // 1" but not "errorlevel 2".
    holds = errorLevel_ >= std::atoi(level.c_str());
  } else {
    const size_t eq = condition.find("==");
    if (eq == std::string::npos) {
      *out += "quarix-cmd: syntax error in if\n";
      errorLevel_ = 1;
      return;
    }
    // Both sides compare as written, quotes included, with case significant.
    const std::string left = Trim(condition.substr(0, eq));
    std::string right;
    // Only the right side ends at a blank outside quotes. In "if %2==/u echo unattended" with %2
    // as /u, both sides are "/u" and the command is "echo unattended".
    TakeToken(condition.substr(eq + 2), &right, &command);
    holds = left == right;
  }
  // A condition without a command does nothing, whatever it yields.
  if (holds != negate && !command.empty()) Dispatch(command, out);
}

void BatchInterpreter::Copy(const std::string& rest, std::string* out) {
  const std::vector<std::string> paths = PathArguments(rest);
  if (paths.size() != 2) {
    *out += "quarix-cmd: copy needs a source and a target\n";
    errorLevel_ = 1;
    return;
  }
  std::string target = paths[1];
  platform::FileStatus status;
  // A target that is an existing directory gets the source name appended, so "copy C:\NEW\a.txt
  // C:\VORN" writes C:\VORN\a.txt.
  if ((platform::Os().QueryPathInfo(target, &status) == platform::NO_ERROR) && status.isDirectory) {
    target += "\\" + FileName(paths[0]);
  }
  const platform::ApiRet rc = platform::Os().CopyFile(paths[0], target, platform::DCPY_EXISTING);
  if (rc == platform::NO_ERROR) {
    *out += "        1 file(s) copied.\n";
    // Success resets the level to 0; Delete and MakeDir only set it, to 1, on failure.
    errorLevel_ = 0;
  } else {
    *out += "quarix-cmd: cannot copy \"" + paths[0] + "\" (error " + std::to_string(rc) + ")\n";
    errorLevel_ = 1;
  }
}

void BatchInterpreter::Delete(const std::string& rest, std::string* out) {
  // Each path is tried even after an earlier one fails.
  for (const auto& path : PathArguments(rest)) {
    const platform::ApiRet rc = platform::Os().DeleteFile(path);
    if (rc != platform::NO_ERROR) {
      *out += "quarix-cmd: cannot delete \"" + path + "\" (error " + std::to_string(rc) + ")\n";
      errorLevel_ = 1;
    }
  }
}

void BatchInterpreter::MakeDir(const std::string& rest, std::string* out) {
  for (const auto& path : PathArguments(rest)) {
    const platform::ApiRet rc = platform::Os().CreateDir(path);
    if (rc != platform::NO_ERROR) {
      *out += "quarix-cmd: cannot create \"" + path + "\" (error " + std::to_string(rc) + ")\n";
      errorLevel_ = 1;
    }
  }
}

void BatchInterpreter::ChangeDir(const std::string& rest, std::string* out) {
  const std::string path = cmdtext::Unquote(Trim(rest));
  // Drive numbers count from 1, so drive 3 prints as "C", joined to the directory with ":\".
  if (path.empty()) {
    const uint32_t drive = platform::Os().QueryCurrentDisk();
    std::string dir;
    platform::Os().QueryCurrentDir(drive, &dir);
    *out += std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir + "\n";
    return;
  }
  if (platform::Os().SetCurrentDir(path) != platform::NO_ERROR) {
    *out += "quarix-cmd: the directory \"" + path + "\" does not exist\n";
    errorLevel_ = 1;
  }
}

}  // namespace quarix
