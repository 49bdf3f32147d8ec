/*
 * MakeSysLevelFile writes a header that points to a record placed at byte 48. ReadSysLevelFile
 * copies the header, follows LevelRecordPosition to that record, and extracts the version byte and
 * FixPak number through ParseLevelRecord, so a reader never assumes where the record lies.
 */
#include "platform/syslevel.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace platform {

namespace {
constexpr uint32_t kLevelRecordPosition = 48;
}  // namespace

uint32_t LevelRecordPosition(const unsigned char (&header)[kLevelHeaderSize]) {
  // Little-endian assembly; the top byte is widened to uint32_t before the 24-bit shift so it is
  // not shifted into the sign bit of an int.
  return header[33] | (header[34] << 8) | (header[35] << 16) | (uint32_t{header[36]} << 24);
}

SysLevel ParseLevelRecord(const unsigned char (&record)[kLevelRecordSize]) {
  SysLevel level;
  level.versionByte = record[3];
  char csd[8] = {};
  size_t length = 0;
  // The copy stops at a zero byte or after 8 characters; csd need not end in a zero, because only
  // length is used afterwards.
  while (length < sizeof csd && record[7 + length] != 0) {
    csd[length] = static_cast<char>(record[7 + length]);
    ++length;
  }
  // With "XRM00015" the length is 8 and number is "0015", giving 15; a CSD of 4 characters or
  // fewer leaves an empty view, which ParseDecimal reads as 0.
  const std::string_view number = length > 4 ? std::string_view(csd + 4, length - 4) : "";
  level.fixpak = static_cast<uint32_t>(ParseDecimal(number));
  return level;
}

std::string MakeSysLevelFile(uint8_t versionByte, int fixpak) {
  // 48 + 128 = 176 zero bytes, so bytes 37 to 47 between header and record stay zero.
  std::string file(kLevelRecordPosition + kLevelRecordSize, '\0');
  file[0] = '\xff';
  file[1] = '\xff';
  std::memcpy(&file[2], "SYSLEVEL", 8);
  for (int i = 0; i < 4; ++i) {
    file[33 + i] = static_cast<char>((kLevelRecordPosition >> (8 * i)) & 0xff);
  }
  char* record = &file[kLevelRecordPosition];
  record[0] = '\x01';  // system id
  record[1] = '\x10';
  record[2] = '\x01';  // edition
  record[3] = static_cast<char>(versionByte);
  // CSD level: four characters of product code, then the FixPak number in four digits.
  char csd[16];
  // E.g. version 0x30 and FixPak 5 give "XRW00005"; 0x40 or above gives 'M', and below 0x30 the
  // fourth character is '2'.
  std::snprintf(csd, sizeof csd, "XR%c%c%04d", versionByte >= 0x40 ? 'M' : 'W',
                versionByte >= 0x30 ? '0' : '2', fixpak % 10000);
  // Only the 8 characters are copied, without snprintf's terminating zero.
  std::memcpy(record + 7, csd, 8);
  const char* title = "Quarix emulated operating system";
  std::memcpy(record + 16, title, std::strlen(title));
  return file;
}

bool ReadSysLevelFile(const std::string& bytes, uint8_t* versionByte, int* fixpak) {
  if (bytes.size() < kLevelHeaderSize) return false;
  unsigned char header[kLevelHeaderSize];
  std::memcpy(header, bytes.data(), kLevelHeaderSize);
  const uint32_t position = LevelRecordPosition(header);
  // The position is tested first, so the subtraction cannot wrap; e.g. size 176 and position 48
  // leave exactly 128 bytes.
  if (position > bytes.size() || bytes.size() - position < kLevelRecordSize) return false;
  unsigned char record[kLevelRecordSize];
  std::memcpy(record, bytes.data() + position, kLevelRecordSize);
  const SysLevel level = ParseLevelRecord(record);
  *versionByte = level.versionByte;
  *fixpak = static_cast<int>(level.fixpak);
  return true;
}

}  // namespace platform
