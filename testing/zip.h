// ZIP archives written byte by byte for tests, so that a test can break exactly one thing in them
// (a flipped data byte, a wrong entry count), and installer files assembled from a stub and
// packages.
#ifndef QUARIX_TESTING_ZIP_H_
#define QUARIX_TESTING_ZIP_H_

#include <cstdint>
#include <optional>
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
  // The name the central directory gives, when it is to differ from the local header's (`name`).
  std::optional<std::string> centralName;
  // ZIP64 form: both headers hold 0xFFFFFFFF for the sizes (the central one for the local header's
  // offset too, small as it is) and the values in a ZIP64 extra field.
  bool zip64 = false;
  // With zip64: the central ZIP64 field holds only its first value, 16 bytes short.
  bool zip64ShortField = false;
};

struct ZipOptions {
  // Entry count the end record claims; -1 for the real count.
  int claimedEntries = -1;
};

// Raw deflate (no zlib header) of data at level 6.
std::string RawDeflate(const std::string& data);

// A complete ZIP archive whose offsets count from its first byte.
std::string MakeZip(const std::vector<ZipEntry>& entries, ZipOptions options = {});

// A ZIP64 archive of one entry named `name`: `zeros` zero bytes followed by `tail`, deflated
// (any size, 4 GiB and more: the deflate data of one MiB of zeros is made once and repeated, so the
// archive is made in milliseconds and is about a thousandth of the size), then a small stored
// entry `after` holding "after". Only the sizes are in ZIP64 form, as common packers write them
// when the local header's offset fits 32 bits.
std::string MakeZerosZip64(const std::string& name, uint64_t zeros, const std::string& tail,
                           const std::string& after);

// The same entries stored, written into the file `path` at `offset` with the zeros left as a hole
// of a sparse file: the archive may pass 4 GiB while the disk holds a few bytes of it. It ends with
// a ZIP64 end record, and the second entry's local header lies past the zeros (a ZIP64 offset).
// SparseStoredZip64Length tells its length beforehand.
void WriteSparseStoredZip64(const std::string& path, uint64_t offset, const std::string& name,
                            uint64_t zeros, const std::string& tail, const std::string& after);
uint64_t SparseStoredZip64Length(const std::string& name, uint64_t zeros, const std::string& tail,
                                 const std::string& after);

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

// The bytes of an installer up to its first package's archive, as MakeInstallerBytes makes them,
// for an archive of `archiveLength` bytes declaring `entryCount` entries that is still to follow.
std::string MakeInstallerHead(uint64_t archiveLength, int entryCount,
                              const std::string& headerText = kTestHeaderText);

// The segment of package `index` (its marker, entry count, length and "~") and its archive.
std::string MakeSegment(int index, const Package& package);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_ZIP_H_
