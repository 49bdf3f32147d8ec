/*
 * Tests the emulated machine's system values, drive allocation record and hard-error switch
 * through Os(). Each test builds its own ScopedMachine from a drive letter list and machine.ini
 * text, then checks both the values returned and the error codes for out-of-range arguments.
 */
#include <gtest/gtest.h>

#include "platform/env.h"
#include "testing/machine.h"

namespace platform {
namespace {

// Whole MiB as the start-up code computes them.
uint32_t FreeMegabytes(const FsAllocation& a) {
  // The product is taken in double so three 32-bit factors cannot overflow, then truncated to
  // whole MiB; e.g. 3 units of 2048 sectors of 512 bytes give 3145728 bytes, that is 3.
  return static_cast<uint32_t>(static_cast<double>(a.availableUnits) * a.sectorsPerUnit *
                               a.bytesPerSector / 1048576.0);
}

TEST(SysInfoTest, BootDriveAndMaximumPath) {
  quarix::testing::ScopedMachine m({.drives = "CDE", .ini = "boot = E\n"});
  // The query starts at index 1, so QSV value i lands in values[i - 1].
  uint32_t values[QSV_MAX] = {};
  ASSERT_EQ(Os().QuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX, values, QSV_MAX), NO_ERROR);
  EXPECT_EQ(values[QSV_MAX_PATH_LENGTH - 1], 260u);
  EXPECT_EQ(values[QSV_BOOT_DRIVE - 1], 5u);  // E:
  uint32_t boot = 0;
  ASSERT_EQ(Os().QuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, 1), NO_ERROR);
  EXPECT_EQ(boot, 5u);
  // Rejected in turn: a start index of 0, a start after the end, an end past QSV_MAX, and a buffer
  // of 4 for the five values 1 to 5.
  EXPECT_EQ(Os().QuerySysInfo(0, 5, values, QSV_MAX), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Os().QuerySysInfo(6, 5, values, QSV_MAX), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Os().QuerySysInfo(1, QSV_MAX + 1, values, QSV_MAX + 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Os().QuerySysInfo(1, 5, values, 4), ERROR_INSUFFICIENT_BUFFER);
}

// free.X gives exactly that many whole MiB, small or beyond what 4 KiB units can count.
TEST(SysInfoTest, FreeSpaceFromMachineIni) {
  const struct {
    const char* value;
    uint32_t mib;
  } cases[] = {{"0", 0},
               {"3", 3},
               {"14", 14},
               {"15", 15},
               {"16777215", 16777215},
               {"16777216", 16777216},
               {"4294967295", 4294967295u}};
  // A fresh machine for each case, so no free.D setting carries over from the previous one.
  for (const auto& c : cases) {
    quarix::testing::ScopedMachine m(
        {.drives = "CD", .ini = std::string("free.D = ") + c.value + "\n"});
    FsAllocation allocation;
    ASSERT_EQ(Os().QueryFsInfo(4, FSIL_ALLOC, &allocation), NO_ERROR);
    EXPECT_EQ(FreeMegabytes(allocation), c.mib) << c.value;
    EXPECT_GE(allocation.units, allocation.availableUnits);
  }
}

TEST(SysInfoTest, HostFreeSpaceAndMissingDrives) {
  quarix::testing::ScopedMachine m({.drives = "CD"});
  FsAllocation allocation;
  ASSERT_EQ(Os().QueryFsInfo(3, FSIL_ALLOC, &allocation), NO_ERROR);
  EXPECT_EQ(allocation.bytesPerSector, 512);
  EXPECT_GT(allocation.units, 0u);
  EXPECT_LE(allocation.availableUnits, allocation.units);
  // Drive numbers count from A = 1: 3 is C, 5 is E (absent from "CD"), and 27 lies past Z.
  EXPECT_EQ(Os().QueryFsInfo(5, FSIL_ALLOC, &allocation), ERROR_INVALID_DRIVE);
  EXPECT_EQ(Os().QueryFsInfo(27, FSIL_ALLOC, &allocation), ERROR_INVALID_DRIVE);
  // Only FSIL_ALLOC is accepted as the information level.
  EXPECT_EQ(Os().QueryFsInfo(3, 2, &allocation), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Os().SetHardErrors(FERR_DISABLEHARDERR), NO_ERROR);
  EXPECT_EQ(Os().SetHardErrors(FERR_ENABLEHARDERR), NO_ERROR);
}

}  // namespace
}  // namespace platform
