#include "payload/archive.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "unzip.h"

namespace quarix {
namespace {

using quarix::testing::InstallerMachine;
using quarix::testing::MakeZip;
using quarix::testing::Package;

std::set<std::string> ListEntries(InstallerMachine& machine) {
  unzFile zip = OpenPackageZip(machine.state());
  std::set<std::string> names;
  if (zip == nullptr) return names;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name[260];
    unz_file_info info;
    unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    names.insert(name);
  }
  unzClose(zip);
  return names;
}

// Given an installer with two packages, we should get each package's window and only its entries,
// whichever comes first in the file.
TEST(OpenPackageArchiveTest, SetsTheWindowOfEachPackage) {
  const std::string zip0 = MakeZip({{"readme.txt", "read me"}, {"license.txt", "licence"}});
  const std::string zip1 =
      MakeZip({{"USERDIR/a.txt", "a"}, {"USERDIR/b.txt", "b"}, {"os2/c.sys", "c"}});
  InstallerMachine machine({{zip0, 2}, {zip1, 3}});
  const std::string bytes = quarix::testing::ReadHostFile(machine.exePath());

  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 0), 1);
  EXPECT_EQ(machine.state().archiveEntryCount, 2u);
  EXPECT_EQ(machine.state().archiveLength, zip0.size());
  EXPECT_EQ(bytes.substr(machine.state().archiveStart, zip0.size()), zip0);
  EXPECT_EQ(ListEntries(machine), (std::set<std::string>{"readme.txt", "license.txt"}));

  machine.state().filesDone = 7;
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 1), 1);
  EXPECT_EQ(machine.state().archiveEntryCount, 3u);
  EXPECT_EQ(machine.state().filesDone, 0u);
  EXPECT_EQ(machine.state().archiveLength, zip1.size());
  EXPECT_EQ(machine.state().archiveStart + machine.state().archiveLength,
            bytes.size());  // ends the file
  EXPECT_EQ(ListEntries(machine),
            (std::set<std::string>{"USERDIR/a.txt", "USERDIR/b.txt", "os2/c.sys"}));
}

// Given twelve packages where package 1 has 131 entries (its marker and count read "...ZIP1131-"),
// package 11 should still be told apart from package 1.
TEST(OpenPackageArchiveTest, TwoDigitIndexesAreNotTakenForEarlierPackages) {
  std::vector<Package> packages;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i) + ".txt";
    packages.push_back({MakeZip({{name, "x"}}), i == 1 ? 131 : 1});
  }
  packages[11].entryCount = 7;
  InstallerMachine machine(packages);
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 11), 1);
  EXPECT_EQ(machine.state().archiveEntryCount, 7u);
  EXPECT_EQ(ListEntries(machine), (std::set<std::string>{"p11.txt"}));
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 10), 1);
  EXPECT_EQ(ListEntries(machine), (std::set<std::string>{"p10.txt"}));
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 1), 1);
  EXPECT_EQ(machine.state().archiveEntryCount, 131u);
  EXPECT_EQ(ListEntries(machine), (std::set<std::string>{"p1.txt"}));
}

// Given the window of package 0, the library's positions should count from its first byte.
TEST(ArchiveFileFunctionsTest, PositionsCountFromTheArchiveStart) {
  const std::string zip0 = MakeZip({{"x.txt", "0123456789"}});
  InstallerMachine machine({{zip0, 1}, {MakeZip({{"y.txt", "y"}}), 1}});
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 0), 1);
  zlib_filefunc64_def f;
  FillArchiveFileFunctions(&f, &machine.state().exeFile, machine.state().archiveStart,
                           machine.state().archiveLength);
  voidpf stream = f.zopen64_file(f.opaque, "installer", ZLIB_FILEFUNC_MODE_READ);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), 0u);

  char first[4];
  ASSERT_EQ(f.zread_file(f.opaque, stream, first, 4), 4u);
  EXPECT_EQ(std::string(first, 4), zip0.substr(0, 4));
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), 4u);

  EXPECT_EQ(f.zseek64_file(f.opaque, stream, 0, ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), zip0.size());
  EXPECT_EQ(f.zseek64_file(f.opaque, stream, 10, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(f.zseek64_file(f.opaque, stream, 5, ZLIB_FILEFUNC_SEEK_CUR), 0);
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), 15u);
  // Relative positions may go back: the offset is a 64-bit two's complement.
  EXPECT_EQ(f.zseek64_file(f.opaque, stream, static_cast<ZPOS64_T>(-3), ZLIB_FILEFUNC_SEEK_CUR), 0);
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), 12u);
  EXPECT_EQ(f.zseek64_file(f.opaque, stream, static_cast<ZPOS64_T>(-4), ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(f.ztell64_file(f.opaque, stream), zip0.size() - 4);
  EXPECT_EQ(f.zseek64_file(f.opaque, stream, 0, 7), -1);

  EXPECT_EQ(f.zerror_file(f.opaque, stream), 0);
  EXPECT_EQ(f.zclose_file(f.opaque, stream), 0);
  // The executable stays open, back at the archive's start.
  uint64_t position = 0;
  ASSERT_EQ(machine.state().exeFile.Tell(&position), platform::NO_ERROR);
  EXPECT_EQ(position, machine.state().archiveStart);
}

// Given a segment without "~" in its first 100 bytes, the archive should be taken to start right
// after the marker, where the library then finds no archive.
TEST(OpenPackageArchiveTest, SegmentWithoutTerminatorStartsAfterTheMarker) {
  InstallerMachine machine;
  machine.SetInstallerBytes(std::string(600, 'x') + "QUARIX-" + "ZIP0" + "12" +
                            std::string(200, '7'));
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 0), 1);
  EXPECT_EQ(machine.state().archiveStart, 600u + 11u);
  EXPECT_TRUE(ListEntries(machine).empty());
}

// Given an installer without the requested package, the locator should say so and tell the caller
// to end the installer (exit code 2), leaving the window as it was.
TEST(OpenPackageArchiveTest, MissingPackageIsReported) {
  InstallerMachine machine({{MakeZip({{"x.txt", "x"}}), 1}});
  ASSERT_EQ(OpenPackageArchive(machine.ctx(), 0), 1);
  const uint64_t start = machine.state().archiveStart;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(OpenPackageArchive(machine.ctx(), 1), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could not find ZIP header in executable.\n");
  EXPECT_EQ(machine.state().archiveStart, start);
}

}  // namespace
}  // namespace quarix
