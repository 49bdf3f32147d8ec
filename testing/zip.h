// ZIP archives written byte by byte for tests, so that a test can break exactly one thing in them
// (a flipped data byte, a wrong entry count), and installer files assembled from a stub and
// packages.
#ifndef QUARIX_TESTING_ZIP_H_
#define QUARIX_TESTING_ZIP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // Entry date: 2021-06-15 10:20:30 unless set.
  int year = 2021, month = 6, day = 15, hour = 10, minute = 20, second = 30;
  bool corruptData = false;    // flips one byte of the stored data after the CRC is taken
  uint8_t corruptMask = 0x01;  // the bits corruptData flips
  // Declared values that lie, the same in both headers: the CRC xor this, the sizes plus these.
  uint32_t crcXor = 0;
  int64_t compressedSizeDelta = 0;
  int64_t sizeDelta = 0;
};

struct ZipOptions {
  // Entry count the end record claims; -1 for the real count.
  int claimedEntries = -1;
};

// Raw deflate (no zlib header) of data at level 6.
std::string RawDeflate(const std::string& data);

// A complete ZIP archive whose offsets count from its first byte.
std::string MakeZip(const std::vector<ZipEntry>& entries, ZipOptions options = {});

struct Package {
  std::string zip;
  int entryCount = -1;  // written into the segment; -1 counts nothing and writes 0
};

// The default header text of MakeInstallerBytes: product "Test Product" 1.0, root C:\, no lists,
// two packages.
inline constexpr char kTestHeaderText[] =
    "Test Product-1.0-Installing Test Product-C:\\--------100-275-2-Misc-Main~";

// Stub bytes, the header marker and text, then one segment per package. The markers are put
// together at run time so that no binary holds them as one piece.
std::string MakeInstallerBytes(const std::vector<Package>& packages,
                               const std::string& headerText = kTestHeaderText);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_ZIP_H_
