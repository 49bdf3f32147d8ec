// The system level files \OS2\INSTALL\SYSLEVEL.OS2 and SYSLEVEL.FPK: a 37-byte header whose 32-bit
// little-endian value at byte 33 is the position of a 128-byte record; the record's byte 3 is the
// system version byte (0x30 Warp 3, 0x40 Warp 4, below 0x30 OS/2 2.x) and its 8-character CSD level
// at byte 7 carries the FixPak number in decimal from its fifth character. Machines are created
// with such files and the installer reads them back.
#ifndef QUARIX_PLATFORM_SYSLEVEL_H_
#define QUARIX_PLATFORM_SYSLEVEL_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr size_t kLevelHeaderSize = 37;
inline constexpr size_t kLevelRecordSize = 128;

// The record's position stored in a level file's header.
uint32_t LevelRecordPosition(const unsigned char (&header)[kLevelHeaderSize]);

struct SysLevel {
  uint8_t versionByte = 0;
  // The CSD level copied up to a terminating zero, read from its fifth character with at most the 4
  // characters to the field's end: leading white space, an optional sign, then digits
  // (platform::ParseDecimal). A negative number keeps its 32-bit form.
  uint32_t fixpak = 0;
};

SysLevel ParseLevelRecord(const unsigned char (&record)[kLevelRecordSize]);

// A whole level file with the given version byte and FixPak number (its record does not follow the
// header directly, so a reader must use the stored position).
std::string MakeSysLevelFile(uint8_t versionByte, int fixpak);

// Reads back a level file's bytes. False when they are too short for the stored position.
bool ReadSysLevelFile(const std::string& bytes, uint8_t* versionByte, int* fixpak);

}  // namespace platform

#endif  // QUARIX_PLATFORM_SYSLEVEL_H_
