#include "actions/cleanup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kept_path.h"
#include "payload/extract.h"
#include "payload/file_keeper.h"
#include "platform/env.h"
#include "platform/text.h"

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

// A "<FileKept>" record's fields, taken from the right: the path may hold commas, the kept name,
// the CRC and the size never do. False for a record that does not have them.
bool ParseKeptRecord(const std::string& fields, KeptRecord* record) {
  std::string rest = fields;
  std::string tail[3];
  for (int i = 2; i >= 0; --i) {
    const size_t comma = rest.rfind(',');
    if (comma == std::string::npos) return false;
    tail[i] = rest.substr(comma + 1);
    rest.erase(comma);
  }
  if (rest.empty() || tail[0].empty() || tail[1].size() != 8 || tail[2].empty()) return false;
  char* end = nullptr;
  record->crc = static_cast<uint32_t>(std::strtoul(tail[1].c_str(), &end, 16));
  if (*end != '\0') return false;
  record->size = std::strtoull(tail[2].c_str(), &end, 10);
  if (*end != '\0') return false;
  record->original = rest;
  record->name = tail[0];
  return true;
}

bool StartsWith(const char* line, const char* tag) {
  return std::strncmp(line, tag, std::strlen(tag)) == 0;
}

bool SamePath(const std::string& a, const std::string& b) {
  return platform::EqualsIgnoringCase(a, b);
}

}  // namespace

CleanupResult RemoveInstalledFiles(InstallContext& ctx) {
  InstallState& state = ctx.state;
  platform::Env& os = ctx.env();
  state.cleanupDone = true;
  CleanupResult result;
  platform::File file;
  if (os.OpenFile(state.logPath, "rb", &file) != platform::NO_ERROR) return result;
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
  // What the section kept and has not put back yet, and the folders it made.
  std::vector<KeptRecord> kept;
  std::vector<std::string> madeFolders;
  auto isKept = [&](const std::string& path) {
    return std::any_of(kept.begin(), kept.end(),
                       [&](const KeptRecord& k) { return SamePath(k.original, path); });
  };
  // Installed files whose original is kept: put back over them rather than deleted.
  std::vector<std::string> replaced;
  // A file record's deletion waits for the next line: a "<FileRemoved>" record of the same path
  // says the run deleted the file again itself, so there is nothing left to remove or count.
  std::string pending;
  auto removePending = [&] {
    if (pending.empty()) return;
    if (isKept(pending)) {
      replaced.push_back(pending);
    } else {
      // A file already gone is passed over; one still there after a failed delete is counted.
      const platform::ApiRet rc = os.DeleteFile(pending);
      if (rc == platform::NO_ERROR) {
        ++result.removed;
      } else if (rc != platform::ERROR_FILE_NOT_FOUND && rc != platform::ERROR_PATH_NOT_FOUND) {
        ++result.left;
        result.leftFiles.push_back(pending);
      }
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
    if (cut) break;
    KeptRecord record;
    if (StartsWith(line, "<FileKept>,") && ParseKeptRecord(path, &record)) {
      kept.push_back(record);
    } else if (StartsWith(line, "<FilePutBack>,")) {
      std::erase_if(kept, [&](const KeptRecord& k) { return SamePath(k.original, path); });
    } else if (StartsWith(line, "<DirMade>,") && !path.empty()) {
      madeFolders.push_back(path);
    }
    // The path is everything after the first comma, so a path may hold commas itself. A record
    // without a comma names no file and is passed over.
    if (std::strstr(line, "<FileInst>") != nullptr) pending = path;
    if (std::strstr(line, "<End>") != nullptr) break;
  }
  removePending();

  // Every original goes back where it was, over whatever the run left there (a file cut short by
  // a failure included): the run's files are not the user's.
  for (const KeptRecord& record : kept) {
    platform::ApiRet error = platform::NO_ERROR;
    switch (RestoreKept(os, record, false, &error)) {
      case RestoreResult::kRestored:
        ++result.putBack;
        break;
      case RestoreResult::kNothingKept: {
        // Never moved aside, or moved back already; a file of the run there still goes.
        const bool installed = std::any_of(replaced.begin(), replaced.end(), [&](const auto& p) {
          return SamePath(p, record.original);
        });
        if (installed) {
          const platform::ApiRet rc = os.DeleteFile(record.original);
          if (rc == platform::NO_ERROR) {
            ++result.removed;
          } else if (rc != platform::ERROR_FILE_NOT_FOUND && rc != platform::ERROR_PATH_NOT_FOUND) {
            ++result.left;
            result.leftFiles.push_back(record.original);
          }
        }
        break;
      }
      case RestoreResult::kChangedSince:
      case RestoreResult::kFailed:
        result.notPutBack.push_back(record.original + " (kept as " +
                                    KeptPath(record.original, record.name) + ")");
        break;
    }
  }
  // The folders the run made, deepest first; one that holds anything stays. The run left the
  // product's disk folder current, and a current directory cannot be removed.
  if (!madeFolders.empty()) ChangeToBootRoot(ctx);
  std::sort(madeFolders.begin(), madeFolders.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
  });
  for (const std::string& folder : madeFolders) os.DeleteDir(folder);
  return result;
}

}  // namespace quarix
