// Reading CONFIG.SYS into the line table and writing it back.
#include <string>

#include "actions/config_sys_table.h"
#include "platform/env.h"

namespace quarix {

namespace {

// path without its extension ("C:\CONFIG" for "C:\CONFIG.SYS").
std::string WithoutExtension(const std::string& path) {
  const size_t name = path.find_last_of("\\/:");
  const size_t start = name == std::string::npos ? 0 : name + 1;
  const size_t dot = path.find('.', start);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace

std::string ConfigSideFilePath(const std::string& path) {
  platform::ProcessInfoBlock* process = nullptr;
  platform::Os().GetInfoBlocks(&process);
  return WithoutExtension(path) + ".$" + std::to_string(process->pid);
}

void RemoveStaleSideFiles(const std::string& path) {
  platform::Env& os = platform::Os();
  const std::string stem = WithoutExtension(path);
  const size_t cut = stem.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? "" : stem.substr(0, cut + 1);
  std::vector<std::string> stale;
  platform::FindHandle handle = 0;
  platform::FindResult found;
  for (platform::ApiRet rc = os.FindFirst(stem + ".$*", platform::FILE_NORMAL, &handle, &found);
       rc == platform::NO_ERROR; rc = os.FindNext(handle, &found)) {
    stale.push_back(folder + found.name);
  }
  if (handle != 0) os.FindClose(handle);
  for (const std::string& file : stale) os.DeleteFile(file);  // one that stays is never read
}

int ReadConfigSys(const std::string& path, ConfigTable* table) {
  table->path = path;
  table->lines.clear();
  platform::File file;
  if (platform::Os().OpenFile(path, "rb", &file) != platform::NO_ERROR) return kConfigUnreadable;
  std::string text;
  if (file.ReadAll(&text) != platform::NO_ERROR) return kConfigUnreadable;
  file.Close();

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    const size_t end = newline == std::string::npos ? text.size() : newline + 1;
    // A physical line longer than one read would come apart into two lines when written back; the
    // whole file is refused instead of changing its meaning.
    if (end - start > kConfigMaxReadChars || lines.size() >= kConfigMaxLines) {
      return kConfigBeyondLimits;
    }
    const std::string_view line(text.data() + start, end - start);
    lines.emplace_back(line.substr(0, line.find_first_of("\r\n")));
    start = end;
  }
  table->lines = std::move(lines);
  return kConfigOk;
}

int WriteConfigSys(const std::string& path, ConfigTable* table) {
  platform::Env& os = platform::Os();
  // A read-only CONFIG.SYS stays as it is, as it would if it were deleted and recreated.
  platform::FileStatus status;
  if (os.QueryPathInfo(path, &status) == platform::NO_ERROR && status.readOnly) {
    return kConfigReadOnly;
  }

  // A file that holds exactly the new text already is left as it is, its date included: an
  // installation that changes nothing in it leaves no trace there.
  std::string text;
  for (const std::string& line : table->lines) text += line + "\r\n";
  if (platform::File current; os.OpenFile(path, "rb", &current) == platform::NO_ERROR) {
    std::string old;
    if (current.ReadAll(&old) == platform::NO_ERROR && old == text) {
      table->lines.clear();
      return kConfigOk;
    }
  }

  const std::string side = ConfigSideFilePath(path);
  platform::File file;
  if (os.OpenFile(side, "wb", &file) != platform::NO_ERROR) return kConfigNotWritten;
  bool written = file.Write(text.data(), text.size()) == platform::NO_ERROR;
  if (file.Close() != platform::NO_ERROR) written = false;
  if (!written || os.MoveReplace(side, path) != platform::NO_ERROR) {
    os.DeleteFile(side);
    return kConfigNotWritten;
  }
  table->lines.clear();
  return kConfigOk;
}

}  // namespace quarix
