/*
 * Tests the driver table lookup two ways: FindInDriverTable over table texts searched for
 * 3D3D:0004, covering status, comments, line ends and malformed lines, and LookUpDriverTable over
 * in-memory files, including the size limit.
 */
#include "hardware/driver_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/faulty_files.h"

namespace quarix {
namespace {

struct TableCase {
  const char* name;
  std::string table;
  int found;       // 1 match, 0 none
  bool supported;  // when found
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// Each case named ...StopsSearch has a well-formed matching line after the broken one, so its
// expected 0 shows the search ends at the first broken line instead of skipping it.
const TableCase kTableCases[] = {
    {"SupportedLine", "0 3D3D:0004 VORN3D3D_0104 ; Permedia 2\r\n", 1, true},
    {"ListedWithOtherStatus", "1 3D3D:0004 VORN3D3D_0104 ; Permedia 2\r\n", 1, false},
    {"LowerCaseDigits", "0 3d3d:0004 vorn ; x\r\n", 1, true},
    {"CommentsAndEmptyLines", "; table\r\n\r\n\n;0 3D3D:0004 X ;no\r\n0 3D3D:0004 D ;yes", 1, true},
    {"FirstMatchingLineDecides", "1 3D3D:0004 D ;a\r\n0 3D3D:0004 D ;b\r\n", 1, false},
    {"AnySeparatorAndTabs", "0x3D3D:0004\tD\t;x\n", 1, true},
    {"CarriageReturnsOnly", "0 1111:2222 D ;a\r0 3D3D:0004 D ;b\r", 1, true},
    {"NotListed", "0 1002:4752 D ;a\r\n0 3D3D:0009 D ;b\r\n", 0, false},
    {"DriverIdentifierAtLineEndStopsSearch", "0 3D3D:0004 DRV\r\n0 3D3D:0004 DRV ;x\r\n", 0, false},
    {"NoColonStopsSearch", "0 3D3D-0004 D ;x\r\n0 3D3D:0004 D ;x\r\n", 0, false},
    {"NothingAfterDeviceStopsSearch", "0 1111:2222\r\n0 3D3D:0004 D ;x\r\n", 0, false},
    {"LineWithStatusOnlyStopsSearch", "0\r\n0 3D3D:0004 D ;x\r\n", 0, false},
    {"EmptyTable", "", 0, false},
};

class DriverTable : public ::testing::TestWithParam<TableCase> {};

// Given table text, the lookup of 3D3D:0004 should find the first matching line, or stop at the
// first line that breaks the form.
TEST_P(DriverTable, LooksUpVendorAndDevice) {
  const TableCase& c = GetParam();
  // Starts opposite to the expected status, so a lookup that reports a match but never writes
  // supported fails the check.
  bool supported = !c.supported;
  EXPECT_EQ(FindInDriverTable(c.table, 0x3D3D, 0x0004, &supported), c.found);
  if (c.found == 1) {
    EXPECT_EQ(supported, c.supported);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverTable, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stores the IDs little-endian in header bytes 0 to 3, where VendorId and DeviceId read them;
// device 0x0004 gives header[2] = 0x04 and header[3] = 0x00.
PciDeviceRecord Adapter(uint16_t vendor, uint16_t device) {
  PciDeviceRecord r;
  r.header[0] = vendor & 0xFF;
  r.header[1] = vendor >> 8;
  r.header[2] = device & 0xFF;
  r.header[3] = device >> 8;
  return r;
}

TEST(LookUpDriverTable, ReadsOpenFile) {
  platform::File file = quarix::testing::MemoryFile("0 5333:8811 D ;a\r\n0 3D3D:0004 D ;b\r\n");
  bool supported = false;
  EXPECT_EQ(LookUpDriverTable(Adapter(0x3D3D, 0x0004), file, &supported), 1);
  EXPECT_TRUE(supported);
  // The same file is looked up again after the first read; the expected 0 relies on
  // LookUpDriverTable seeking to the start before each read.
  EXPECT_EQ(LookUpDriverTable(Adapter(0x3D3D, 0x0005), file, &supported), 0);
}

// A table too large to hold in memory is reported as unreadable, not as "not listed".
TEST(LookUpDriverTable, RefusesOversizedTable) {
  // One byte more than kMaxDriverTableBytes, the smallest size the limit refuses.
  platform::File file = quarix::testing::MemoryFile(std::string(kMaxDriverTableBytes, '\0') + "\n");
  bool supported = false;
  EXPECT_EQ(LookUpDriverTable(Adapter(0x3D3D, 0x0004), file, &supported), -1);
}

}  // namespace
}  // namespace quarix
