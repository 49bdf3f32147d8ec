/*
 * Tests the startup calls against fake system services: QueryOsLevel reading SYSLEVEL files from
 * the boot drive, QueryBootDrive rewriting drive letters, QueryFreeMegabytes converting allocation
 * units to whole MiB, and ProbeFtpLibrary keeping or freeing the FTP library. Each fake derives
 * from platform::EnvWrapper and is installed through platform::ScopedEnv for the length of a test,
 * so the calls under test reach the fake instead of the system. Tests change the fake's public
 * fields before each call and then compare the result, the state it sets and the calls the fake
 * recorded.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "platform/env.h"
#include "testing/faulty_files.h"

namespace quarix {
namespace {

// System values and files of a made-up machine: the boot drive and allocation the test sets, the
// hard-error switches recorded, and files as OS/2 path -> contents (every other path does not
// exist).
class FakeMachine : public platform::EnvWrapper {
 public:
  // Default 3, which the calls under test turn into drive letter C; tests set 4 to expect D.
  uint32_t bootDrive = 3;
  platform::ApiRet fsResult = platform::NO_ERROR;
  platform::FsAllocation allocation;
  std::vector<uint32_t> hardErrorModes;
  std::vector<uint32_t> queriedDrives;

  platform::ApiRet QuerySysInfo(uint32_t first, uint32_t last, uint32_t* values,
                                uint32_t count) override {
    // The i - first < count bound keeps the writes inside the caller's array even when the range
    // holds more indexes than count; only the boot-drive index gets a value, and every other index
    // reads 0.
    for (uint32_t i = first; i <= last && i - first < count; ++i) {
      values[i - first] = i == platform::QSV_BOOT_DRIVE ? bootDrive : 0;
    }
    return platform::NO_ERROR;
  }
  platform::ApiRet QueryFsInfo(uint32_t drive, uint32_t, platform::FsAllocation* a) override {
    queriedDrives.push_back(drive);
    // The allocation is copied only on success, so a failing case cannot hand back numbers that
    // the code under test might use by mistake.
    if (fsResult == platform::NO_ERROR) *a = allocation;
    return fsResult;
  }
  platform::ApiRet SetHardErrors(uint32_t mode) override {
    hardErrorModes.push_back(mode);
    return platform::NO_ERROR;
  }

  std::map<std::string, std::string> files;
  platform::ApiRet OpenFile(const std::string& path, const char*, platform::File* file) override {
    auto it = files.find(path);
    // Only paths that are keys of `files` exist, and the match is exact, so a test must spell
    // paths as the code under test builds them.
    if (it == files.end()) return platform::ERROR_FILE_NOT_FOUND;
    *file = quarix::testing::MemoryFile(it->second);
    return platform::NO_ERROR;
  }
};

// A level file with its record at `at`: version byte at 3, CSD level (8 bytes) at 7.
std::string LevelFile(uint8_t version, const std::string& csd, uint32_t at = 100) {
  // The string is at + 128 bytes long, so the record and its 8-byte CSD field fit at any offset a
  // case uses. Bytes 33 and 34 hold `at` low byte first, so at = 100 stores 100 and 0.
  std::string bytes(at + 128, '\0');
  bytes[33] = static_cast<char>(at & 0xFF);
  bytes[34] = static_cast<char>((at >> 8) & 0xFF);
  bytes[at + 3] = static_cast<char>(version);
  // replace with a count of csd.size() overwrites that many bytes in place; the string is long
  // enough, so its length does not change.
  bytes.replace(at + 7, csd.size(), csd);
  return bytes;
}

class StartupCallsTest : public ::testing::Test {
 protected:
  InstallState state_;
  FakeMachine system_;
  // An alias for the same fake, so that file setup and system setup read apart in the tests while
  // a single object is installed.
  FakeMachine& files_ = system_;
  // Declared after system_, so the fake is built before ScopedEnv takes its address and is
  // destroyed after it.
  platform::ScopedEnv scope_{&system_};
};

TEST_F(StartupCallsTest, QueryOsLevelReadsTheLevelFiles) {
  const std::string os2 = "C:\\OS2\\INSTALL\\SYSLEVEL.OS2";
  const std::string fpk = "C:\\OS2\\INSTALL\\SYSLEVEL.FPK";
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    uint32_t level;
  } cases[] = {
      {"no level file", {}, 0x45},
      {"Warp 4 FixPak 15", {{os2, LevelFile(0x40, "XR040015")}}, (15u << 16) | 0x40},
      {"record elsewhere", {{os2, LevelFile(0x30, "XR030032", 37)}}, (32u << 16) | 0x30},
      {"OS/2 2.x", {{os2, LevelFile(0x20, "XR020000")}}, 0x20},
      {"blanks before the digits", {{os2, LevelFile(0x40, "XR04  7x")}}, (7u << 16) | 0x40},
      {"only four characters count",
       {{os2, LevelFile(0x40, "XR041234") + "5"}},
       (1234u << 16) | 0x40},
      // Two literals, so that the zero is not read as the octal escape \012.
      {"a zero ends the field",
       {{os2, LevelFile(0x40, std::string("XR04\0"
                                          "123",
                                          8))}},
       0x40},
      {"Warp 4 below 5 takes the FixPak file's number",
       {{os2, LevelFile(0x40, "XR040000")}, {fpk, LevelFile(0x30, "XR000017")}},
       (17u << 16) | 0x40},
      {"Warp 4 below 5 without FixPak file",
       {{os2, LevelFile(0x40, "XR040004")}},
       (4u << 16) | 0x40},
      {"Warp 4 at 5 does not read the FixPak file",
       {{os2, LevelFile(0x40, "XR040005")}, {fpk, LevelFile(0x40, "XR040001")}},
       (5u << 16) | 0x40},
      {"Warp 3 does not read the FixPak file",
       {{os2, LevelFile(0x30, "XR030000")}, {fpk, LevelFile(0x40, "XR040040")}},
       0x30},
  };
  // Each case replaces the whole file map, so files from an earlier case cannot satisfy a later
  // one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files_.files = c.files;
    EXPECT_EQ(QueryOsLevel(), c.level);
  }
}

TEST_F(StartupCallsTest, QueryOsLevelUsesTheBootDrive) {
  // With boot drive 4, only the D: level file may count; the C: file holds a different version and
  // FixPak to show it is ignored.
  system_.bootDrive = 4;
  files_.files = {{"C:\\OS2\\INSTALL\\SYSLEVEL.OS2", LevelFile(0x20, "XR020000")},
                  {"D:\\OS2\\INSTALL\\SYSLEVEL.OS2", LevelFile(0x40, "XR040009")}};
  EXPECT_EQ(QueryOsLevel(), (9u << 16) | 0x40);
}

TEST_F(StartupCallsTest, QueryBootDriveFixesTheDriveLetters) {
  // Drive number 4 maps to D, so every path that began with C must begin with D afterwards.
  system_.bootDrive = 4;
  state_.installPath = "C:\\PROGRAMS\\";
  EXPECT_EQ(QueryBootDrive(state_), platform::NO_ERROR);
  const InstallState& s = state_;
  EXPECT_EQ(s.bootDrive, "D");
  EXPECT_EQ(s.configSysPath, "D:\\CONFIG.SYS");
  EXPECT_EQ(s.configBackupPath, "D:\\CONFIG.QEB");
  EXPECT_EQ(s.logPath, "D:\\OS2\\INSTALL\\QUARIX.LOG");
  EXPECT_EQ(s.driverMarkerPath, "D:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD");
  EXPECT_EQ(s.installPath, "D:\\PROGRAMS\\");
  EXPECT_EQ(s.userPath, "C:\\VORN");  // set by the run mode, not here
}

// Given drives of any size, we should report whole MiB without 32-bit overflow, and switch hard
// errors off around the query also when it fails.
TEST_F(StartupCallsTest, QueryFreeMegabytes) {
  // One unit is sectorsPerUnit * bytesPerSector bytes: 8 * 512 = 4096, so 256 units make 1 MiB and
  // 15 * 256 units make 15. With 64 * 32768 bytes per unit, 0xFFFFFFFF units are 0xFFFFFFFF * 2
  // MiB, more than 32 bits can hold, so the expected value is the 32-bit maximum.
  struct Case {
    uint32_t available, sectorsPerUnit;
    uint16_t bytesPerSector;
    platform::ApiRet rc;
    uint32_t expected;
  } cases[] = {
      {15 * 256, 8, 512, platform::NO_ERROR, 15},               // exactly 15 MiB
      {15 * 256 - 1, 8, 512, platform::NO_ERROR, 14},           // one unit less
      {2000000, 64, 512, platform::NO_ERROR, 62500},            // 65 GB: beyond 32-bit bytes
      {0xFFFFFFFF, 64, 32768, platform::NO_ERROR, 0xFFFFFFFF},  // more MiB than 32 bits
      {0, 8, 512, platform::NO_ERROR, 0},
      {100000, 8, 512, platform::ERROR_INVALID_DRIVE, 0},  // failure counts as nothing free
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available);
    system_.hardErrorModes.clear();
    system_.queriedDrives.clear();
    system_.allocation.availableUnits = c.available;
    system_.allocation.sectorsPerUnit = c.sectorsPerUnit;
    system_.allocation.bytesPerSector = c.bytesPerSector;
    // Total units are set equal to the free ones, so the total is never below the free count.
    system_.allocation.units = c.available;
    system_.fsResult = c.rc;
    EXPECT_EQ(QueryFreeMegabytes(5), c.expected);
    // The drive number passes unchanged to the file-system query, once per call.
    EXPECT_EQ(system_.queriedDrives, std::vector<uint32_t>{5});
    // Hard errors must be off before the query and back on after it, even when the query fails.
    EXPECT_EQ(system_.hardErrorModes,
              (std::vector<uint32_t>{platform::FERR_DISABLEHARDERR, platform::FERR_ENABLEHARDERR}));
  }
}

int FakeFtpGet(const char*, const char*, const char*, const char*, const char*, const char*,
               const char*, int) {
  return 0;
}

// A module service whose FTP library loads or not, with or without its entry.
class FakeModules : public platform::EnvWrapper {
 public:
  bool loads = true;
  bool hasEntry = true;
  std::vector<platform::ModuleHandle> freed;
  platform::ApiRet LoadModule(const std::string& name, platform::ModuleHandle* h) override {
    // Only the exact name FTPAPI loads, always as handle 7, so the test also checks the name the
    // probe asks for.
    if (!loads || name != "FTPAPI") return platform::ERROR_MOD_NOT_FOUND;
    *h = 7;
    return platform::NO_ERROR;
  }
  platform::ApiRet QueryProcAddr(platform::ModuleHandle h, const std::string& name,
                                 void** entry) override {
    // The entry resolves only for handle 7 and the exact name ftpget.
    if (!hasEntry || h != 7 || name != "ftpget") return platform::ERROR_PROC_NOT_FOUND;
    *entry = reinterpret_cast<void*>(&FakeFtpGet);
    return platform::NO_ERROR;
  }
  platform::ApiRet QueryModuleHandle(const std::string&, platform::ModuleHandle*) override {
    // Always fails, so the probe cannot find the library as already loaded.
    return platform::ERROR_MOD_NOT_FOUND;
  }
  platform::ApiRet FreeModule(platform::ModuleHandle h) override {
    freed.push_back(h);
    return platform::NO_ERROR;
  }
};

// Loaded with the entry keeps the library and frees nothing. Loaded without the entry frees handle
// 7. Not loaded frees nothing, because no handle was obtained.
TEST(ProbeFtpLibrary, KeepsTheEntryOnlyWhenBothStepsSucceed) {
  struct Case {
    bool loads, hasEntry, available;
    std::vector<platform::ModuleHandle> freed;
  } cases[] = {
      {true, true, true, {}},
      {true, false, false, {7}},
      {false, true, false, {}},
  };
  for (const auto& c : cases) {
    // std::to_string of a bool gives 1 or 0, so the trace reads like 10 for "loads, no entry".
    SCOPED_TRACE(std::to_string(c.loads) + std::to_string(c.hasEntry));
    // A fresh fake and state for each case keep the freed list and the FTP fields from carrying
    // over.
    FakeModules modules;
    modules.loads = c.loads;
    modules.hasEntry = c.hasEntry;
    platform::ScopedEnv scope(&modules);
    InstallState state;
    ProbeFtpLibrary(state);
    EXPECT_EQ(state.ftpAvailable, c.available);
    EXPECT_EQ(state.ftpGetEntry, c.available ? &FakeFtpGet : nullptr);
    EXPECT_EQ(modules.freed, c.freed);
  }
}

}  // namespace
}  // namespace quarix
