/*
 * Tests the PCI check on simulated machines: each case writes a PCI fixture and optionally a
 * driver table into a LoggedMachine and expects one PciCheckResult from DeterminePciCheckResult.
 * Further tests check that EnumeratePciDevices folds repeated functions and respects capacity,
 * that a run on the host's bus agrees with sysfs, and which texts PciCheckMessage gives.
 */
#include "hardware/pci_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hardware/pci_devices.h"
#include "testing/host_files.h"
#include "testing/installer.h"

namespace quarix {
namespace {

using quarix::testing::LoggedMachine;
using quarix::testing::WriteHostFile;

// One fixture line: bus:device.function, IDs, command register, class and subclass.
std::string Fn(const char* address, uint16_t vendor, uint16_t device, uint16_t command,
               uint8_t base, uint8_t sub) {
  char line[256];
  // Sixteen hexadecimal words make the 64 header bytes: device ID over vendor ID, the command
  // register in the low half of the second word, and base class and subclass in the top two bytes
  // of the third, where BaseClass and SubClass read them; vendor 0x3D3D with device 0x0004 writes
  // 00043d3d.
  std::snprintf(line, sizeof line, "%s %08x %08x %08x 0 0 0 0 0 0 0 0 0 0 0 0 0\n", address,
                static_cast<unsigned>(device) << 16 | vendor, 0x02000000u | command,
                static_cast<unsigned>(base) << 24 | static_cast<unsigned>(sub) << 16 | 0x01);
  return line;
}

// Its base class 0x06 matches no display class, so it is never chosen; cases that put it first
// show it hides no adapter.
const std::string kHostBridge = Fn("00:00.0", 0x8086, 0x1237, 0x0006, 0x06, 0x00);
// Two entries with status 0 and one with status 1: 3D3D:0004 and 1002:4752 are supported,
// 5333:8811 is listed but unsupported.
const std::string kTable =
    "; adapters\r\n0 3D3D:0004 VORN_P2 ;Permedia 2\r\n1 5333:8811 VORN_S3 ;Trio\r\n"
    "0 1002:4752 VORN_RAGE ;Rage XL\r\n";

struct PciCase {
  const char* name;
  std::string fixture;  // "none" for a machine without OEMHLP$
  std::string table;    // "" for no table file
  int result;
};

void PrintTo(const PciCase& c, std::ostream* os) { *os << c.name; }

// Command 3 sets both decoding bits; commands 0, 1 and 2 leave at least one clear, so that adapter
// is passed over. Subclass 0x80 on a function other than 0 counts here only for vendor 3D3D, and
// the earliest bus and device wins.
const PciCase kPciCases[] = {
    {"SupportedVga", kHostBridge + Fn("00:02.0", 0x3D3D, 0x0004, 3, 0x03, 0x00), kTable, 0},
    {"NotListed", kHostBridge + Fn("00:02.0", 0x10DE, 0x0020, 3, 0x03, 0x00), kTable, -2},
    {"ListedUnsupported", Fn("00:02.0", 0x5333, 0x8811, 7, 0x03, 0x00), kTable, -1},
    {"MemoryDecodingOnlyIsNotChosen", Fn("00:02.0", 0x3D3D, 0x0004, 2, 0x03, 0x00), kTable, -3},
    {"IoDecodingOnlyIsNotChosen", Fn("00:02.0", 0x3D3D, 0x0004, 1, 0x03, 0x00), kTable, -3},
    {"XgaController", Fn("00:02.0", 0x3D3D, 0x0004, 3, 0x03, 0x01), kTable, 0},
    {"VgaBeforeClassCodes", Fn("00:02.0", 0x3D3D, 0x0004, 3, 0x00, 0x01), kTable, 0},
    {"ThreeDControllerIsNoDisplay", Fn("00:02.0", 0x3D3D, 0x0004, 3, 0x03, 0x02), kTable, -3},
    {"OtherDisplayOnFunctionZero", Fn("00:02.0", 0x1002, 0x4752, 3, 0x03, 0x80), kTable, 0},
    {"SecondFunctionOfOtherVendorIsSkipped",
     Fn("00:02.0", 0x1002, 0x1111, 3, 0x04, 0x00) + Fn("00:02.1", 0x1002, 0x4752, 3, 0x03, 0x80),
     kTable, -3},
    {"SecondFunctionOf3D3DIsChosen",
     Fn("00:02.0", 0x3D3D, 0x1111, 3, 0x04, 0x00) + Fn("00:02.1", 0x3D3D, 0x0004, 3, 0x03, 0x80),
     kTable, 0},
    {"LowerBusDecides",
     Fn("00:09.0", 0x5333, 0x8811, 3, 0x03, 0x00) + Fn("01:00.0", 0x3D3D, 0x0004, 3, 0x03, 0x00),
     kTable, -1},
    {"LowerDeviceDecides",
     Fn("00:03.0", 0x3D3D, 0x0004, 3, 0x03, 0x00) + Fn("00:09.0", 0x5333, 0x8811, 3, 0x03, 0x00),
     kTable, 0},
    {"DisabledFirstAdapterPassesToSecond",
     Fn("00:03.0", 0x5333, 0x8811, 0, 0x03, 0x00) + Fn("00:09.0", 0x3D3D, 0x0004, 3, 0x03, 0x00),
     kTable, 0},
    {"VendorZeroIsSkipped", Fn("00:02.0", 0x0000, 0x0004, 3, 0x03, 0x00), kTable, -3},
    {"EmptyBus", "# no functions\n", kTable, -3},
    {"NoOemhlp", "none", kTable, -3},
    {"NoTable", Fn("00:02.0", 0x3D3D, 0x0004, 3, 0x03, 0x00), "", -4},
    {"NoAdapterBeatsNoTable", kHostBridge, "", -3},
};

class PciCheck : public ::testing::TestWithParam<PciCase> {};

// Given a PCI bus and a driver table, the check should come to the expected result.
TEST_P(PciCheck, DeterminesResult) {
  const PciCase& c = GetParam();
  // With "oemhlp = none" there is no OEMHLP$, enumeration returns 0 and the result is -3.
  LoggedMachine machine(
      {.ini = c.fixture == "none" ? "oemhlp = none\n" : "oemhlp = pci.txt\n", .bare = true});
  if (c.fixture != "none") WriteHostFile(machine.root() + "/pci.txt", c.fixture);
  // An empty table string writes no file, so the open fails and a found adapter gives -4.
  if (!c.table.empty()) WriteHostFile(machine.DriveC("driver.tab"), c.table);
  EXPECT_EQ(DeterminePciCheckResult("C:\\driver.tab"), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, PciCheck, ::testing::ValuesIn(kPciCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A device that answers identically on all eight function numbers is recorded once; a real second
// function (another device ID) is recorded too.
TEST(EnumeratePciDevices, RepeatedFunctionsCountOnce) {
  std::string fixture;
  for (int f = 0; f < 8; ++f) {
    // All eight function numbers of device 5 answer with the same IDs, as a single-function device
    // would; only function 0 is kept.
    fixture += Fn(("00:05." + std::to_string(f)).c_str(), 0x3D3D, 0x0004, 3, 0x03, 0x00);
  }
  fixture += Fn("00:06.0", 0x8086, 0x7000, 7, 0x06, 0x01);
  fixture += Fn("00:06.1", 0x8086, 0x7010, 5, 0x01, 0x01);
  LoggedMachine machine({.ini = "oemhlp = pci.txt\n", .bare = true});
  WriteHostFile(machine.root() + "/pci.txt", fixture);
  ASSERT_EQ(EnumeratePciDevices(nullptr, 0), 3u);
  std::vector<PciDeviceRecord> list(3);
  for (auto& r : list) r.size = kPciRecordSize;
  ASSERT_EQ(EnumeratePciDevices(list.data(), 3), 3u);
  // Bit 31 plus device 5 shifted by 11 is 0x80002800; function 1 of device 6 adds 1 << 8 for
  // 0x80003100.
  EXPECT_EQ(list[0].configAddress, 0x80000000u | 5u << 11);
  EXPECT_EQ(list[1].configAddress, 0x80000000u | 6u << 11);
  EXPECT_EQ(list[2].configAddress, 0x80000000u | 6u << 11 | 1u << 8);
  EXPECT_EQ(list[2].DeviceId(), 0x7010);
  EXPECT_EQ(list[0].kind, 2u);
  // A list with room for fewer records is never overrun.
  std::vector<PciDeviceRecord> small(2);
  for (auto& r : small) r.size = kPciRecordSize;
  // Room for two of the three functions: enumeration stops at the limit and returns 2.
  EXPECT_EQ(EnumeratePciDevices(small.data(), 2), 2u);
}

// Given the host's own PCI bus (which may be absent or hold no display adapter in this sandbox),
// the check should find a display adapter exactly when sysfs shows an enabled one.
TEST(PciCheck, HostBus) {
  bool enabledDisplay = false;
  const std::string sysfs = "/sys/bus/pci/devices";
  if (std::filesystem::is_directory(sysfs)) {
    for (const auto& entry : std::filesystem::directory_iterator(sysfs)) {
      std::ifstream config(entry.path() / "config", std::ios::binary);
      unsigned char b[12];
      // Only addresses in PCI domain 0 count, and only when 12 configuration bytes can be read.
      if (entry.path().filename().string().rfind("0000:", 0) != 0 ||
          !config.read(reinterpret_cast<char*>(b), sizeof b)) {
        continue;
      }
      // Mirrors the class test of SelectDisplayDevice: byte 11 is the base class, byte 10 the
      // subclass.
      const bool display =
          (b[11] == 0x03 && (b[10] <= 0x01 || b[10] == 0x80)) || (b[11] == 0x00 && b[10] == 0x01);
      // Byte 4 holds the low command bits, both decoding bits needed, and bytes 0 and 1 the vendor
      // ID, which must not be 0.
      if (display && (b[4] & 3) == 3 && (b[0] | b[1]) != 0) enabledDisplay = true;
    }
  }
  std::printf("host: %s\n",
              enabledDisplay ? "an enabled display adapter" : "no enabled display adapter");
  LoggedMachine machine({.ini = "oemhlp = host\n", .bare = true});
  WriteHostFile(machine.DriveC("driver.tab"), "; empty table\r\n");
  // The table lists nothing, so a found adapter yields -2 and none yields -3.
  EXPECT_EQ(DeterminePciCheckResult("C:\\driver.tab"), enabledDisplay ? -2 : -3);
}

TEST(PciCheckMessage, TextsByResult) {
  EXPECT_EQ(PciCheckMessage(0), nullptr);
  EXPECT_EQ(PciCheckMessage(-4), nullptr);
  // Listed-unsupported and not-listed share one text, so the pointers compare equal.
  EXPECT_EQ(PciCheckMessage(-1), PciCheckMessage(-2));
  EXPECT_EQ(std::string(PciCheckMessage(-2)).rfind("Unsupported PCI display device detected.", 0),
            0u);
  EXPECT_NE(std::string(PciCheckMessage(-3)).find("installation process.  %PRODUCT% supports"),
            std::string::npos);
}

}  // namespace
}  // namespace quarix
