#include "app/terminal_progress.h"

#include <algorithm>
#include <cstdio>

#include "core/install_state.h"
#include "payload/archive.h"
#include "payload/zip_entry.h"
#include "unzip.h"

namespace quarix {

namespace {

// At most five drawings a second: enough to see it move, few enough to cost nothing.
constexpr auto kDrawInterval = std::chrono::milliseconds(200);
constexpr size_t kDefaultColumns = 80;

struct Entry {
  uint64_t size = 0;
  bool isFile = false;  // not a directory entry ("name/")
};

// The current package's entries, in the central directory's order, which is the order of
// extraction; empty when the archive cannot be read (the line then counts entries and no bytes).
std::vector<Entry> PackageEntries(InstallState& state) {
  std::vector<Entry> entries;
  unzFile zip = OpenPackageZip(state);
  if (zip == nullptr) return entries;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    // Read as the extraction reads it: the library alone would give a ZIP64 entry 0xFFFFFFFF
    // bytes.
    ArchiveEntry entry;
    if (ReadCurrentEntry(zip, &entry) != EntryResult::kOk) {
      entries.clear();
      break;
    }
    entries.push_back(
        {entry.info.uncompressed_size, entry.name.empty() || entry.name.back() != '/'});
  }
  unzClose(zip);
  return entries;
}

void Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string ByteCount(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string ProgressLine(uint32_t filesDone, uint32_t filesTotal, uint64_t bytesDone,
                         uint64_t bytesTotal) {
  filesDone = std::min(filesDone, filesTotal);
  bytesDone = std::min(bytesDone, bytesTotal);
  uint64_t percent = 100;
  if (bytesTotal > 0) {
    percent = bytesDone * 100 / bytesTotal;
  } else if (filesTotal > 0) {
    percent = uint64_t{filesDone} * 100 / filesTotal;
  }
  std::string line = std::to_string(filesDone) + " of " + std::to_string(filesTotal) + " files";
  if (bytesTotal > 0) line += ", " + ByteCount(bytesDone) + " of " + ByteCount(bytesTotal);
  return line + " (" + std::to_string(percent) + "%)";
}

TerminalProgressUi::TerminalProgressUi(InstallState& state, int columns, Clock now)
    : state_(state),
      width_(columns > 0 ? static_cast<size_t>(columns) : kDefaultColumns),
      now_(std::move(now)) {}

int TerminalProgressUi::ShowText(const std::string& text, MessageStyle style) {
  Erase();
  const int result = ConsoleUi::ShowText(text, style);
  if (active_) Draw();
  return result;
}

void TerminalProgressUi::PackageStarted() {
  active_ = false;
  ConsoleUi::PackageStarted();
  bytesBefore_.assign(1, 0);
  filesBefore_.assign(1, 0);
  for (const Entry& entry : PackageEntries(state_)) {
    bytesBefore_.push_back(bytesBefore_.back() + entry.size);
    filesBefore_.push_back(filesBefore_.back() + (entry.isFile ? 1 : 0));
  }
  active_ = true;
  Draw();
}

void TerminalProgressUi::ProgressChanged() {
  if (!active_) return;
  const InstallState& s = state_;
  // The package's last entry is always drawn: the line then stands complete while the setup
  // command runs.
  const bool last = s.filesDone >= s.archiveEntryCount;
  if (!last && now_() - lastDraw_ < kDrawInterval) return;
  Draw();
}

void TerminalProgressUi::Clear() {
  active_ = false;
  Erase();
}

void TerminalProgressUi::Erase() {
  if (shown_ == 0) return;
  Put("\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}

void TerminalProgressUi::Draw() {
  const InstallState& s = state_;
  const uint32_t done = s.filesDone;
  const uint32_t total = s.archiveEntryCount;
  // The entries of an archive that did not list as many as its segment declares mean nothing: the
  // line then counts the entries, without bytes.
  std::string line;
  if (bytesBefore_.size() == size_t{total} + 1) {
    const size_t k = std::min(done, total);
    line = ProgressLine(filesBefore_[k], filesBefore_.back(), bytesBefore_[k], bytesBefore_.back());
  } else {
    line = ProgressLine(done, total, 0, 0);
  }
  if (line.size() > width_ - 1) line.resize(width_ - 1);
  const size_t drawn = line.size();
  if (drawn < shown_) line.append(shown_ - drawn, ' ');  // the rest of a longer line before
  Put("\r" + line);
  shown_ = line.size();
  lastDraw_ = now_();
}

}  // namespace quarix
