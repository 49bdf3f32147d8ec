#include "tools/uninstall/section_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/machine.h"

namespace quarix {
namespace {

// The files, then each folder as "own PATH" or "way PATH" sorted by path, then the number of
// relative folder records that could not be placed.
std::string Describe(const SectionPaths& paths) {
  std::string out;
  for (const SectionFile& f : paths.files) out += "file " + f.path + "\n";
  std::vector<std::string> folders;
  for (const SectionFolder& f : paths.folders)
    folders.push_back((f.own ? "own " : "way ") + f.path);
  std::sort(folders.begin(), folders.end());
  for (const std::string& f : folders) out += f + "\n";
  if (!paths.unplaced.empty()) out += "unplaced " + std::to_string(paths.unplaced.size()) + "\n";
  return out;
}

struct Case {
  const char* name;
  std::string records;  // the section's records, one a line
  std::string expected;
};

// Given a section's records, the folders it stands for should be the folders of its files and its
// folder records (relative ones placed under the run's base directory) and every folder above them;
// the installation's own are those that held its files or are the deepest its records name.
TEST(PathsOf, FoldersOfASection) {
  const Case cases[] = {
      {"folders made from directory entries are not recorded",
       "<FileInst>,C:\\VORN\\a.txt\n<FileInst>,C:\\VORN\\bitmaps\\b.bmp\n"
       "<FileInst>,C:\\os2\\drivers\\vorn\\g.bpd\n",
       "file C:\\VORN\\a.txt\nfile C:\\VORN\\bitmaps\\b.bmp\nfile C:\\os2\\drivers\\vorn\\g.bpd\n"
       "own C:\\VORN\nown C:\\VORN\\bitmaps\nown C:\\os2\\drivers\\vorn\nway C:\\os2\n"
       "way C:\\os2\\drivers\n"},
      {"relative records before their file",
       "<NewDir>,os2\n<NewDir>,os2\\quarix\n<NewDir>,os2\\quarix\\deep\n"
       "<FileInst>,C:\\os2\\quarix\\deep\\qx.sys\n",
       "file C:\\os2\\quarix\\deep\\qx.sys\nown C:\\os2\\quarix\\deep\nway C:\\os2\n"
       "way C:\\os2\\quarix\n"},
      {"base learned from another run",
       "<NewDir>,empty\\sub\n<NewDir>,a\n<FileInst>,C:\\BASE\\a\\f\n",
       "file C:\\BASE\\a\\f\nown C:\\BASE\\a\nown C:\\BASE\\empty\\sub\nway C:\\BASE\n"
       "way C:\\BASE\\empty\n"},
      {"no base to place a relative record", "<NewDir>,os2\\x\n<FileInst>,C:\\VORN\\f\n",
       "file C:\\VORN\\f\nown C:\\VORN\nunplaced 1\n"},
      {"base directory records",
       "<NewDir>,C:\\A\n<NewDir>,C:\\A\\B\n<FileInst>,C:\\A\\B\\f\n<NewDir>,C:\\A\\B\\empty\n",
       "file C:\\A\\B\\f\nown C:\\A\\B\nown C:\\A\\B\\empty\nway C:\\A\n"},
      {"names without regard to case, either separator",
       "<NewDir>,C:\\VORN\n<FileInst>,c:\\vorn\\x.txt\n<FileInst>,C:/VORN/./y.txt\n",
       "file C:\\vorn\\x.txt\nfile C:\\VORN\\y.txt\nown C:\\VORN\n"},
      {"a file in a drive's root", "<FileInst>,D:\\a.txt\n<NewDir>,C:\\\n", "file D:\\a.txt\n"},
      // A file deleted again after its data failed was never installed: neither it nor its folder
      // is the installation's; a later record of the same file stands.
      {"a file removed again",
       "<FileInst>,C:\\VORN\\a.txt\n<FileInst>,C:\\PART\\b.bin\n<FileRemoved>,C:\\PART\\b.bin\n",
       "file C:\\VORN\\a.txt\nown C:\\VORN\n"},
      {"a file removed, then written again",
       "<FileInst>,C:\\VORN\\b.bin\n<FileRemoved>,c:\\vorn\\B.BIN\n<FileInst>,C:\\VORN\\b.bin\n",
       "file C:\\VORN\\b.bin\nown C:\\VORN\n"},
  };
  for (const Case& c : cases) {
    quarix::testing::ScopedMachine machine;
    std::string text = "[P]\r\n<Version>,1\r\n<Start>\r\n";
    for (size_t start = 0, end; start < c.records.size(); start = end + 1) {
      end = c.records.find('\n', start);
      text += c.records.substr(start, end - start) + "\r\n";
    }
    InstallLogContents log;
    LogDamage damage;
    ASSERT_TRUE(ParseInstallLog(text, &log, &damage)) << c.name << ": " << damage.reason;
    EXPECT_EQ(Describe(PathsOf(log.sections[0])), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quarix
