#include "actions/cleanup.h"

#include <cstring>
#include <string>

#include "platform/env.h"

namespace quarix {

namespace {

// One read takes at most 8,195 characters, line end included.
constexpr int kLineBuffer = 8196;

bool Contains(const char* line, const std::string& text) {
  return std::strstr(line, text.c_str()) != nullptr;
}

// Pass 1: the number of lines read up to and including the "<Version>" record of the last section
// of this product and version; 0 when there is none.
long FindSectionMark(platform::LineReader& log, const InstallerHeader& header, char* line) {
  long read = 0, mark = 0;
  while (log.ReadLine(line, kLineBuffer)) {
    ++read;
    if (line[0] != '[' || !Contains(line, header.productName) || log.AtEnd()) continue;
    // The line after a matching "[" line is taken whether it matches or not.
    if (!log.ReadLine(line, kLineBuffer)) break;
    ++read;
    if (Contains(line, "<Version>") && Contains(line, header.version)) mark = read;
  }
  return mark;
}

constexpr char kRemovedTag[] = "<FileRemoved>,";

// The text after a record's first comma, without its line end; empty when it has no comma.
std::string RecordPath(const char* line) {
  const char* comma = std::strchr(line, ',');
  if (comma == nullptr) return "";
  std::string path(comma + 1);
  for (int i = 0; i < 2; ++i) {
    if (!path.empty() && (path.back() == '\r' || path.back() == '\n')) path.pop_back();
  }
  return path;
}

void StepBack(InstallContext& ctx) {
  InstallState& state = ctx.state;
  // Never below 0: a count that wrapped around would send the slider to its far end.
  uint32_t done = state.filesDone.load();
  while (done > 0 && !state.filesDone.compare_exchange_weak(done, done - 1)) {
  }
  ctx.ui().ProgressChanged();
}

}  // namespace

CleanupResult RemoveInstalledFiles(InstallContext& ctx) {
  InstallState& state = ctx.state;
  state.cleanupDone = true;
  CleanupResult result;
  platform::File file;
  if (platform::Os().OpenFile(state.logPath, "rb", &file) != platform::NO_ERROR) return result;
  std::string buffer(kLineBuffer, '\0');
  char* line = buffer.data();

  long mark = 0;
  {
    platform::LineReader log(file);
    mark = FindSectionMark(log, state.header, line);
  }
  if (mark == 0 || file.Seek(0) != platform::NO_ERROR) return result;
  platform::LineReader log(file);
  for (long i = 0; i < mark && log.ReadLine(line, kLineBuffer); ++i) {
  }
  // A file record's deletion waits for the next line: a "<FileRemoved>" record of the same path
  // says the run deleted the file again itself, so there is nothing left to remove or count.
  std::string pending;
  auto removePending = [&] {
    if (pending.empty()) return;
    // A file already gone is passed over; one still there after a failed delete is counted.
    const platform::ApiRet rc = platform::Os().DeleteFile(pending);
    if (rc == platform::NO_ERROR) {
      ++result.removed;
    } else if (rc != platform::ERROR_FILE_NOT_FOUND && rc != platform::ERROR_PATH_NOT_FOUND) {
      ++result.left;
    }
    StepBack(ctx);
    pending.clear();
  };
  while (log.ReadLine(line, kLineBuffer)) {
    // A last record without its line end was cut by a write that failed: its path may name another
    // file than the one installed, so it is not deleted.
    const bool cut = log.AtEnd() && std::strchr(line, '\n') == nullptr;
    const std::string path = cut ? std::string() : RecordPath(line);
    if (!pending.empty() && std::strncmp(line, kRemovedTag, sizeof kRemovedTag - 1) == 0 &&
        path == pending) {
      pending.clear();
      continue;
    }
    removePending();
    // The path is everything after the first comma, so a path may hold commas itself. A record
    // without a comma names no file and is passed over.
    if (std::strstr(line, "<FileInst>") != nullptr && !cut) pending = path;
    if (std::strstr(line, "<End>") != nullptr) break;
  }
  removePending();
  return result;
}

}  // namespace quarix
