// The installer's own readers of the install log and the uninstaller's record: a log with
// "<Uninstalled>" records must read exactly as it reads without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/cleanup.h"
#include "actions/previous_dir.h"
#include "core/install_context.h"
#include "core/install_log.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::WriteHostFile;

// The record as the uninstaller writes it, without its line end.
std::string UninstalledRecord(int section) {
  char record[64];
  std::snprintf(record, sizeof record, kLogUninstalled, section);
  std::string line = record;
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  line.resize(line.size() - 2);
  return line;
}

// What the readers make of a log: the directory the destination page would offer, and which of
// the files the log names the clean-up leaves.
struct Reading {
  std::string previousDir;
  std::vector<std::string> kept;
  uint32_t filesDone = 0;
  bool operator==(const Reading&) const = default;
};

const char* const kFiles[] = {"VORN/a.txt", "VORN/b.txt", "APPS/VORN/c.txt", "APPS/VORN/d.txt"};

Reading Read(const std::vector<std::string>& lines) {
  LoggedMachine machine;
  machine.state().header.productName = "Marowin VORN Graphics";
  machine.state().header.version = "3.0";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteHostFile(machine.DriveC("OS2/INSTALL/QUARIX.LOG"), text);
  for (const char* file : kFiles) WriteHostFile(machine.DriveC(file), "x");
  machine.state().filesDone = 10;
  Reading reading;
  reading.previousDir = FindPreviousInstallDir(machine.state());
  static_cast<void>(RemoveInstalledFiles(machine.ctx()));  // what it deleted shows on the disk
  for (const char* file : kFiles) {
    if (std::filesystem::exists(machine.DriveC(file))) reading.kept.push_back(file);
  }
  reading.filesDone = machine.state().filesDone;
  return reading;
}

// Given logs of several shapes and an "<Uninstalled>" record wherever an uninstaller may append one
// (after any whole record outside a section header: after an end, after the last record of an
// unattended section, even inside a section a running installation is still writing), the
// previous-directory lookup and the clean-up should read each log as they read it without.
TEST(UninstalledRecord, InstallerReadersPassItOver) {
  const std::vector<std::vector<std::string>> logs = {
      {"[Marowin VORN Graphics]", "<Version>,3.0", "<Start>", "<FileInst>,C:\\VORN\\a.txt",
       "<FileInst>,C:\\VORN\\vxoption.exe", "<End>", "[Marowin VORN Graphics]", "<Version>,3.0",
       "<Start>", "<NewDir>,C:\\APPS\\VORN", "<FileInst>,C:\\APPS\\VORN\\c.txt",
       "<FileInst>,C:\\APPS\\VORN\\vxoption.exe", "<Removed>", "<End>"},
      {"[Marowin VORN Graphics]", "<Version>,3.0", "<Start>", "<Unattended>",
       "<FileInst>,C:\\APPS\\VORN\\vxoption.exe", "<FileInst>,C:\\APPS\\VORN\\d.txt", "[Other]",
       "<Version>,1", "<Start>", "<FileInst>,C:\\VORN\\b.txt", "[Marowin VORN Graphics]",
       "<Version>,3.0", "<Start>", "<FileInst>,C:\\VORN\\a.txt",
       "<FileInst>,C:\\VORN\\vxoption.exe"},
  };
  for (size_t l = 0; l < logs.size(); ++l) {
    const std::vector<std::string>& log = logs[l];
    const Reading plain = Read(log);
    ASSERT_NE(plain.kept.size(), std::size(kFiles)) << "log " << l << " deletes nothing";
    int sections = 0;
    for (size_t at = 0; at < log.size(); ++at) {
      if (log[at][0] == '[') ++sections;
      if (log[at][0] == '[' || log[at].rfind("<Version>", 0) == 0) continue;  // inside a header
      for (int n = 1; n <= sections; ++n) {
        std::vector<std::string> marked = log;
        marked.insert(marked.begin() + static_cast<std::ptrdiff_t>(at) + 1, UninstalledRecord(n));
        EXPECT_EQ(Read(marked), plain)
            << "log " << l << ", section " << n << " marked after line " << at + 1;
      }
    }
  }
}

}  // namespace
}  // namespace quarix
