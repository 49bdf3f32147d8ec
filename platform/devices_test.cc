/*
 * Drives the devices through Os(), with a ScopedMachine giving each test its own machine folder
 * and machine.ini. Request and Value wrap the PCI services call and decode its reply. The tests
 * check fixture reads, the absent and broken cases, the parser's messages, and the host scan
 * against a separate read of sysfs. They also check the DOS$ restart, whose process end is turned
 * into a ProcessEnded exception so the test can go on past a call that never returns.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/devices_pci.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "testing/machine.h"

namespace platform {
namespace {

// Five data bytes hold the largest reply: a return code, then four value bytes or four BIOS
// information bytes.
struct Reply {
  ApiRet rc;
  uint8_t data[5];
};

// Always category 0x80 function 0x0B; the first parameter byte picks the subfunction (0
// information, 3 configuration read).
Reply Request(DeviceHandle h, std::initializer_list<uint8_t> parameters) {
  // Zero-initialised, so bytes the device does not write compare as 0.
  Reply reply{};
  const std::vector<uint8_t> p(parameters);
  reply.rc = Os().DevIoCtl(h, 0x80, 0x0B, p.data(), static_cast<uint32_t>(p.size()), reply.data,
                           sizeof reply.data);
  return reply;
}

uint32_t Value(const Reply& r) {
  // Bytes 1 to 4 little-endian; the top byte is cast so that shifting it by 24 cannot reach the
  // sign bit of int.
  return r.data[1] | r.data[2] << 8 | r.data[3] << 16 | static_cast<uint32_t>(r.data[4]) << 24;
}

// Two functions: 00:02.0 and 02:1f.7, bus 2, device 0x1f, function 7, whose last word ffffffff
// sits at offset 0x3C. The blank line and both comments are skipped, and lastBus becomes 2.
const char kFixture[] =
    "# a display adapter on bus 0 and a bridge on bus 2\n"
    "00:02.0 00043d3d 02800007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n\n"
    "02:1f.7 12348086 0 06040000 0 0 0 0 0 0 0 0 0 0 0 0 ffffffff  # comment after words\n";

// Given a fixture, OEMHLP$ should report its last bus and read the configuration words of the
// functions it lists; functions that are not there read 0xFFFFFFFF.
TEST(OemhlpDevice, ReadsFixture) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "oemhlp = pci.txt\n"});
  machine.Write("pci.txt", kFixture);
  DeviceHandle h = 0;
  ASSERT_EQ(Os().OpenDevice("OEMHLP$", &h), NO_ERROR);
  const Reply bios = Request(h, {0});
  EXPECT_EQ(bios.rc, NO_ERROR);
  EXPECT_EQ(bios.data[0], 0);
  EXPECT_NE(bios.data[2] | bios.data[3], 0);  // a version
  EXPECT_EQ(bios.data[4], 2);                 // last bus
  // devfn is device*8+function; the last two rows address 00:02.1 and bus 1, which the fixture
  // does not list, so they read all ones.
  struct {
    uint8_t bus, devfn, offset;
    uint32_t value;
  } reads[] = {
      {0, 2 * 8 + 0, 0x00, 0x00043d3d},
      {0, 2 * 8 + 0, 0x04, 0x02800007},
      {0, 2 * 8 + 0, 0x08, 0x03000001},
      {2, 0x1f * 8 + 7, 0x3C, 0xffffffff},
      {2, 0x1f * 8 + 7, 0x00, 0x12348086},
      {0, 2 * 8 + 1, 0x00, 0xffffffff},
      {1, 0, 0x00, 0xffffffff},
  };
  for (const auto& r : reads) {
    const Reply reply = Request(h, {3, r.bus, r.devfn, r.offset, 4});
    EXPECT_EQ(reply.rc, NO_ERROR);
    EXPECT_EQ(Value(reply), r.value) << int(r.bus) << ":" << int(r.devfn) << "+" << int(r.offset);
  }
  EXPECT_EQ(Os().CloseDevice(h), NO_ERROR);
  // The first close erased the handle, so a second one finds nothing.
  EXPECT_EQ(Os().CloseDevice(h), ERROR_INVALID_HANDLE);
}

TEST(OemhlpDevice, AbsentWithNone) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "oemhlp = none\n"});
  DeviceHandle h = 0;
  EXPECT_EQ(Os().OpenDevice("OEMHLP$", &h), ERROR_FILE_NOT_FOUND);
}

TEST(OemhlpDevice, BrokenFixtureFailsToOpen) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "oemhlp = pci.txt\n"});
  // Three words instead of sixteen: the open fails as a driver that could not start, not as an
  // absent device.
  machine.Write("pci.txt", "00:02.0 1 2 3\n");
  DeviceHandle h = 0;
  EXPECT_EQ(Os().OpenDevice("OEMHLP$", &h), ERROR_OPEN_FAILED);
}

struct FixtureError {
  const char* text;
  const char* message;
};

// Given a malformed fixture line, the parser should refuse it and name the line.
TEST(PciFixture, RefusesMalformedLines) {
  // Sixteen zero words with a leading space, so "01:00.0" + words is a valid line.
  const std::string words = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const FixtureError cases[] = {
      {"# ok\n0:2 0\n", "line 2: '0:2' is not a PCI address BB:DD.F"},
      {"00:20.0 0\n", "line 1: '00:20.0' is not a PCI address BB:DD.F"},
      {"00:02.8 0\n", "line 1: '00:02.8' is not a PCI address BB:DD.F"},
      {"00:02.0 0 0\n", "line 1: expected 16 configuration words, found 2"},
      {"00:02.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1ffffffff\n",
       "line 1: '1ffffffff' is not a 32-bit hexadecimal word"},
      {"00:02.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 xyz\n",
       "line 1: 'xyz' is not a 32-bit hexadecimal word"},
  };
  for (const auto& c : cases) {
    PciBus bus;
    std::string error;
    EXPECT_FALSE(ParsePciFixture(c.text, &bus, &error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
  PciBus bus;
  std::string error;
  // Both lines are valid alone; only the repeat of the same address fails.
  EXPECT_FALSE(ParsePciFixture("01:00.0" + words + "01:00.0" + words, &bus, &error));
  EXPECT_EQ(error, "line 2: 01:00.0 is listed twice");
}

// An empty fixture is a PCI system without devices: the BIOS answers, nothing else does.
TEST(PciFixture, EmptyFixtureHasBiosWithoutDevices) {
  PciBus bus;
  std::string error;
  // A fixture with only a comment still marks the BIOS present, with no functions and lastBus 0.
  ASSERT_TRUE(ParsePciFixture("# nothing\n", &bus, &error));
  EXPECT_TRUE(bus.present);
  EXPECT_EQ(bus.lastBus, 0);
  EXPECT_TRUE(bus.functions.empty());
}

// Given the host source, OEMHLP$ should show exactly the domain-0 functions that sysfs lists (this
// sandbox may have none, or no sysfs PCI folder at all).
TEST(OemhlpDevice, HostMatchesSysfs) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "oemhlp = host\n"});
  const std::string sysfs = "/sys/bus/pci/devices";
  std::map<uint32_t, uint32_t> expected;  // key -> first word
  int highestBus = 0;
  const bool hasSysfs = std::filesystem::is_directory(sysfs);
  if (hasSysfs) {
    for (const auto& entry : std::filesystem::directory_iterator(sysfs)) {
      unsigned domain, bus, device, function;
      const std::string name = entry.path().filename();
      if (std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function) != 4 ||
          domain != 0) {
        continue;
      }
      std::ifstream config(entry.path() / "config", std::ios::binary);
      uint8_t b[4];
      if (!config.read(reinterpret_cast<char*>(b), 4)) continue;
      expected[PciKey(bus, device, function)] =
          b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
      highestBus = std::max(highestBus, static_cast<int>(bus));
    }
  }
  std::printf("host sysfs PCI folder %s, %zu domain-0 functions\n", hasSysfs ? "present" : "absent",
              expected.size());
  DeviceHandle h = 0;
  ASSERT_EQ(Os().OpenDevice("OEMHLP$", &h), NO_ERROR);
  const Reply bios = Request(h, {0});
  ASSERT_EQ(bios.rc, NO_ERROR);
  if (!hasSysfs) {
    // Without the folder, ReadHostPci leaves present false, so the return code is not zero.
    EXPECT_NE(bios.data[0], 0);  // no PCI BIOS to talk to
    Os().CloseDevice(h);
    return;
  }
  EXPECT_EQ(bios.data[0], 0);
  EXPECT_EQ(bios.data[4], highestBus);
  std::map<uint32_t, uint32_t> seen;
  // Scans all 256 devfn values on every bus up to the reported last bus and keeps any answer other
  // than all ones. bus << 8 | devfn equals PciKey, since devfn is device*8+function.
  for (uint32_t bus = 0; bus <= bios.data[4]; ++bus) {
    for (uint32_t devfn = 0; devfn < 256; ++devfn) {
      const uint32_t value = Value(Request(h, {3, uint8_t(bus), uint8_t(devfn), 0, 4}));
      if (value != 0xFFFFFFFFu) seen[bus << 8 | devfn] = value;
    }
  }
  Os().CloseDevice(h);
  EXPECT_EQ(seen, expected);
}

// How a request to end the process shows in a test: as an exception out of the call.
struct ProcessEnded {
  int exitCode;
};

// Given DOS$, the restart request should append a line to reboot.log and hand the end of the
// process to the program's entry point, with exit code 0, never returning.
TEST(DosDevice, RestartEndsProcessAndLogs) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "dos = yes\n"});
  SetProcessEnd([](int exitCode) { throw ProcessEnded{exitCode}; });
  // Two rounds show the log is appended to: after round n it holds n lines.
  for (int round = 1; round <= 2; ++round) {
    DeviceHandle h = 0;
    ASSERT_EQ(Os().OpenDevice("\\DEV\\DOS$", &h), NO_ERROR);
    try {
      // The restart reads no parameters or data, so null buffers with length 0 are enough.
      Os().DevIoCtl(h, 0xD5, 0xAB, nullptr, 0, nullptr, 0);
      ADD_FAILURE() << "the restart request returned";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.exitCode, 0);
    }
    const std::string log = machine.Read("reboot.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), round);
    EXPECT_NE(log.find("restart requested"), std::string::npos);
  }
  SetProcessEnd(nullptr);
}

TEST(DosDevice, AbsentWithDosNo) {
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = "dos = no\n"});
  DeviceHandle h = 0;
  EXPECT_EQ(Os().OpenDevice("\\DEV\\DOS$", &h), ERROR_FILE_NOT_FOUND);
}

TEST(DosDevice, OtherRequestsAreRefused) {
  // An empty machine.ini still has DOS$, and the lower-case name matches because names are
  // compared upper-cased.
  quarix::testing::ScopedMachine machine({.drives = "C", .ini = ""});
  DeviceHandle h = 0;
  ASSERT_EQ(Os().OpenDevice("\\dev\\dos$", &h), NO_ERROR);
  EXPECT_EQ(Os().DevIoCtl(h, 0xD5, 0x01, nullptr, 0, nullptr, 0), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(Os().CloseDevice(h), NO_ERROR);
  // The refused function never reaches the restart, so no log file is made.
  EXPECT_FALSE(std::filesystem::exists(machine.root() + "/reboot.log"));
}

}  // namespace
}  // namespace platform
