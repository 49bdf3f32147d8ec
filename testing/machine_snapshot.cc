/*
 * Records the state of a machine folder and compares two such records. SnapshotMachine walks the
 * folder recursively. For each relative path it stores the kind and permission bits, plus the
 * contents for files, and it keeps file modification times in nanoseconds. The desktop is read
 * through platform::ReadDesktop and kept as formatted lines rather than raw files.
 * SnapshotDifferences lists paths found only before or only after, paths that changed or whose
 * date changed, and desktop lines found on one side only.
 */
#include "testing/machine_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/workplace.h"
#include "platform/workplace_store.h"
#include "testing/host_files.h"
#include "testing/temp_dir.h"

namespace quarix::testing {

namespace fs = std::filesystem;

namespace {

std::string Mode(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) Fail("cannot read " + path.string());
  char mode[8];
  // Keeps the permission, setuid, setgid and sticky bits as four octal digits, e.g. "0755".
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return mode;
}

bool Ignored(const std::string& relative, const std::vector<std::string>& ignore) {
  return std::any_of(ignore.begin(), ignore.end(), [&](const std::string& path) {
    // Matching a prefix with "/" appended makes "C/OS2" ignore "C/OS2/X" but not "C/OS2X".
    return relative == path || relative.rfind(path + "/", 0) == 0;
  });
}

}  // namespace

MachineSnapshot SnapshotMachine(const std::string& machineDir) {
  MachineSnapshot snapshot;
  std::error_code ec;
  // The error-code form stops the walk at the first error, which is then reported once after the
  // loop.
  for (fs::recursive_directory_iterator it(machineDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string relative = fs::relative(path, machineDir).generic_string();
    // These two files are left out of the walk; the desktop is compared through its objects read
    // below.
    if (relative == "desktop.db" || relative == "desktop.lock") continue;
    // Links are recorded by their target and are checked first, since is_directory follows a link.
    if (it->is_symlink()) {
      snapshot.entries[relative] = "link " + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      snapshot.entries[relative] = "folder " + Mode(path);
    } else {
      snapshot.entries[relative] = "file " + Mode(path) + " " + ReadHostFile(path.string());
      struct stat st {};
      if (lstat(path.c_str(), &st) != 0) Fail("cannot read " + path.string());
      // Seconds times 10^9 plus nanoseconds; 2 s and 5 ns give 2000000005.
      snapshot.dates[relative] =
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
  }
  if (ec) Fail("cannot read " + machineDir + ": " + ec.message());
  for (const platform::DesktopObject& object : platform::ReadDesktop(machineDir)) {
    snapshot.desktop.push_back(platform::FormatDesktopLine(object));
  }
  return snapshot;
}

std::string SnapshotDifferences(const MachineSnapshot& before, const MachineSnapshot& after,
                                const std::vector<std::string>& ignore, bool dates) {
  std::string out;
  for (const auto& [path, entry] : before.entries) {
    if (Ignored(path, ignore)) continue;
    const auto other = after.entries.find(path);
    if (other == after.entries.end()) {
      out += "only before: " + path + "\n";
    } else if (other->second != entry) {
      out += "changed: " + path + "\n";
    } else if (dates && before.dates.count(path) != 0 && after.dates.count(path) != 0 &&
               before.dates.at(path) != after.dates.at(path)) {
      out += "date changed: " + path + "\n";
    }
  }
  for (const auto& [path, entry] : after.entries) {
    if (!Ignored(path, ignore) && before.entries.count(path) == 0) {
      out += "only after: " + path + "\n";
    }
  }
  for (const std::string& object : before.desktop) {
    // Each line is checked only for presence on the other side, so a change in order or in the
    // number of duplicates is not reported.
    if (std::find(after.desktop.begin(), after.desktop.end(), object) == after.desktop.end()) {
      out += "desktop before: " + object + "\n";
    }
  }
  for (const std::string& object : after.desktop) {
    if (std::find(before.desktop.begin(), before.desktop.end(), object) == before.desktop.end()) {
      out += "desktop after: " + object + "\n";
    }
  }
  return out;
}

}  // namespace quarix::testing
