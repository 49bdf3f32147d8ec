#include "payload/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quarix {
namespace {

struct MappingCase {
  const char* name;
  const char* userPath;
  bool accepted;
  const char* target;  // when accepted
};

// Given an entry name and the user directory, we should get the target path or a refusal.
TEST(MapEntryNameTest, MapsOrRefuses) {
  const MappingCase cases[] = {
      {"USERDIR/readme.txt", "C:\\VORN", true, "C:\\VORN\\readme.txt"},
      {"USERDIR/disk/setup.cmd", "D:\\APPS\\VORN", true, "D:\\APPS\\VORN\\disk\\setup.cmd"},
      {"os2/drivers/vorn/graphics.bpd", "C:\\VORN", true, "os2\\drivers\\vorn\\graphics.bpd"},
      {"os2/drivers/", "C:\\VORN", true, "os2\\drivers\\"},
      {"docs/USERDIR.txt", "C:\\VORN", true, "docs\\C:\\VORN.txt"},     // inside a name too
      {"userdir/readme.txt", "C:\\VORN", true, "userdir\\readme.txt"},  // case significant
      {"a/./b.txt", "C:\\VORN", true, "a\\.\\b.txt"},
      {"..name/x.txt", "C:\\VORN", true, "..name\\x.txt"},  // not a ".." component
      // Names that would reach outside the installation.
      {"../evil.txt", "C:\\VORN", false, ""},
      {"a/../../evil.txt", "C:\\VORN", false, ""},
      {"a\\..\\evil.txt", "C:\\VORN", false, ""},
      {"USERDIR/../../OS2/evil.dll", "C:\\VORN", false, ""},
      {"a/..", "C:\\VORN", false, ""},
      {"/etc/passwd", "C:\\VORN", false, ""},
      {"\\OS2\\evil.dll", "C:\\VORN", false, ""},
      {"C:/OS2/evil.dll", "C:\\VORN", false, ""},
      {"D:evil.dll", "C:\\VORN", false, ""},
      // Control characters could forge install-log records.
      {"USERDIR/x\r\n<FileInst>,\\CONFIG.SYS\r\n/y.txt", "C:\\VORN", false, ""},
      {"USERDIR/tab\tname.txt", "C:\\VORN", false, ""},
      {"USERDIR/del\x7fname.txt", "C:\\VORN", false, ""},
  };
  for (const MappingCase& c : cases) {
    std::string target = "stale";
    EXPECT_EQ(MapEntryName(c.name, c.userPath, &target), c.accepted) << c.name;
    EXPECT_EQ(target, c.accepted ? c.target : "") << c.name;
  }
}

// Given names and results at the edge of the 259-character buffer, we should accept what fits and
// refuse the rest.
TEST(MapEntryNameTest, RefusesWhatDoesNotFitTheNameBuffer) {
  std::string target;
  EXPECT_TRUE(MapEntryName(std::string(259, 'a'), "C:\\VORN", &target));
  EXPECT_EQ(target.size(), 259u);
  EXPECT_FALSE(MapEntryName(std::string(260, 'a'), "C:\\VORN", &target));
  // "USERDIR/" + 244 characters fits as a name but not once the user directory is put in.
  const std::string name = "USERDIR/" + std::string(244, 'b');
  EXPECT_TRUE(MapEntryName(name, "C:\\VORN", &target));  // 7 + 1 + 244 = 252
  EXPECT_FALSE(MapEntryName(name, "C:\\" + std::string(20, 'L'), &target));
}

TEST(EntryNamePartsTest, SplitsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* file;
    const char* dir;
    bool hasDir;
  } cases[] = {
      {"C:\\VORN\\readme.txt", "readme.txt", "C:\\VORN", true},
      {"os2\\drivers\\", "", "os2\\drivers", true},
      {"readme.txt", "readme.txt", "", false},
      {"a/b", "b", "a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilePart(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryPart(c.path), c.dir) << c.path;
    EXPECT_EQ(HasDirectoryPart(c.path), c.hasDir) << c.path;
  }
}

}  // namespace
}  // namespace quarix
