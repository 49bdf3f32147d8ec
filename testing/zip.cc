/*
 * Builds ZIP archives and installer files byte by byte for tests. Each entry is described by a
 * Record, from which LocalHeader and CentralHeader write the two headers. The builders append
 * local headers and data to one string and central headers to another, then append the central
 * directory and EndRecords, taking every offset from the string's length at that moment. The large
 * ZIP64 builders never hold the zeros in memory: MakeZerosZip64 repeats one deflated MiB, the
 * sparse writer seeks over them, and ZerosCrc combines CRCs instead of hashing every byte.
 */
#include "testing/zip.h"

#include <zlib.h>

#include <cstdio>

#include "testing/temp_dir.h"

namespace quarix::testing {

namespace {

// Little-endian, as every ZIP field is: the low byte comes first, so 0x1234 is written as 0x34
// then 0x12. Any bits above the low 16 are dropped.
void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

}  // namespace

// Window bits of -15 select raw deflate with no zlib header or trailer. The buffer is deflateBound
// plus slack, so a single Z_FINISH call ends the stream, and total_out then trims the buffer to
// the bytes actually written.
std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

namespace {

void Put64(std::string* out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// Placed in a 32-bit field to say that the real value is in the ZIP64 extra field.
constexpr uint32_t kMarked = 0xFFFFFFFF;
// 2021-06-15 10:20:30, the date of entries that do not set one.
constexpr uint32_t kDefaultTime = (10 << 11) | (20 << 5) | (30 / 2);
// DOS packing: years since 1980 from bit 9, month from bit 5, day in the low five bits. For the
// time, hours go from bit 11, minutes from bit 5, and seconds are halved, so an odd second is
// rounded down.
constexpr uint32_t kDefaultDate = ((2021 - 1980) << 9) | (6 << 5) | 15;

// What both headers of an entry say.
struct Record {
  std::string name;
  // May differ from name; only the central header uses it.
  std::string centralName;
  bool deflate = false;
  uint32_t dosTime = kDefaultTime, dosDate = kDefaultDate;
  uint32_t crc = 0;
  // offset is where this entry's local header starts, counted from the archive's first byte.
  uint64_t compressed = 0, size = 0, offset = 0;
  bool zip64 = false;
  bool markOffset = false;  // with zip64: the local header's offset in the ZIP64 field too
  // With zip64, the central ZIP64 field stops after the uncompressed size.
  bool shortField = false;
};

// Writes the fixed 30 bytes, then the name. With zip64 there follows a 20-byte extra field: ID 1
// with length 16, then the uncompressed and compressed sizes. The version needed is 45 with ZIP64
// and 20 without; the method is 8 for deflate and 0 for stored. No offset is written here, so
// markOffset has no effect on this header.
std::string LocalHeader(const Record& r) {
  std::string out;
  Put32(&out, 0x04034b50);
  Put16(&out, r.zip64 ? 45 : 20);
  Put16(&out, 0);
  Put16(&out, r.deflate ? 8 : 0);
  Put16(&out, r.dosTime);
  Put16(&out, r.dosDate);
  Put32(&out, r.crc);
  Put32(&out, r.zip64 ? kMarked : static_cast<uint32_t>(r.compressed));
  Put32(&out, r.zip64 ? kMarked : static_cast<uint32_t>(r.size));
  Put16(&out, static_cast<uint32_t>(r.name.size()));
  Put16(&out, r.zip64 ? 20 : 0);
  out += r.name;
  if (r.zip64) {
    Put16(&out, 1);
    Put16(&out, 16);
    Put64(&out, r.size);
    Put64(&out, r.compressed);
  }
  return out;
}

// The extra field is built first because its length goes into the fixed part. Its values follow
// the ZIP64 order of uncompressed size, compressed size and offset. For example, markOffset gives
// 4+24 bytes and shortField gives 4+8.
std::string CentralHeader(const Record& r) {
  std::string extra;
  if (r.zip64) {
    Put16(&extra, 1);
    Put16(&extra, r.shortField ? 8 : r.markOffset ? 24 : 16);
    Put64(&extra, r.size);
    if (!r.shortField) {
      Put64(&extra, r.compressed);
      if (r.markOffset) Put64(&extra, r.offset);
    }
  }
  std::string out;
  Put32(&out, 0x02014b50);
  Put16(&out, r.zip64 ? 45 : 20);
  Put16(&out, r.zip64 ? 45 : 20);
  Put16(&out, 0);
  Put16(&out, r.deflate ? 8 : 0);
  Put16(&out, r.dosTime);
  Put16(&out, r.dosDate);
  Put32(&out, r.crc);
  Put32(&out, r.zip64 ? kMarked : static_cast<uint32_t>(r.compressed));
  Put32(&out, r.zip64 ? kMarked : static_cast<uint32_t>(r.size));
  Put16(&out, static_cast<uint32_t>(r.centralName.size()));
  Put16(&out, static_cast<uint32_t>(extra.size()));
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, 0);
  // The directory attribute is set when the central name ends in '/'.
  Put32(&out, (!r.centralName.empty() && r.centralName.back() == '/') ? 0x10 : 0);
  // Driven by markOffset alone, not by zip64.
  Put32(&out, r.markOffset ? kMarked : static_cast<uint32_t>(r.offset));
  out += r.centralName;
  out += extra;
  return out;
}

// The end records after a central directory of `count` entries: with zip64, a ZIP64 end record and
// its locator first, and the classic record marking what does not fit.
std::string EndRecords(uint64_t centralOffset, uint64_t centralSize, uint32_t count, bool zip64) {
  std::string out;
  if (zip64) {
    // The ZIP64 end record begins right after the central directory, and the locator must point at
    // it.
    const uint64_t zip64End = centralOffset + centralSize;
    Put32(&out, 0x06064b50);
    // 44 counts the record's bytes after this size field: 56 in all, minus 12 for the signature
    // and the size.
    Put64(&out, 44);
    Put16(&out, 45);
    Put16(&out, 45);
    Put32(&out, 0);
    Put32(&out, 0);
    Put64(&out, count);
    Put64(&out, count);
    Put64(&out, centralSize);
    Put64(&out, centralOffset);
    // The locator gives disk 0, the ZIP64 end record's offset and a total of 1 disk.
    Put32(&out, 0x07064b50);
    Put32(&out, 0);
    Put64(&out, zip64End);
    Put32(&out, 1);
  }
  // The classic end record is always written. Counts keep only their low 16 bits and the central
  // size its low 32, while the central offset is marked when zip64 is set.
  Put32(&out, 0x06054b50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, count);
  Put16(&out, count);
  Put32(&out, static_cast<uint32_t>(centralSize));
  Put32(&out, zip64 ? kMarked : static_cast<uint32_t>(centralOffset));
  Put16(&out, 0);
  return out;
}

// Continues a running CRC: passing the CRC of earlier bytes gives the CRC of those bytes followed
// by data.
uint32_t Crc(const std::string& data, uint32_t crc = 0) {
  return static_cast<uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The CRC of `count` zero bytes.
uint32_t ZerosCrc(uint64_t count) {
  // The CRC of one MiB is taken once and folded in per whole MiB, then the remainder is hashed
  // onto the result. For example, 2.5 MiB gives two combines and then 0.5 MiB hashed. A count of 0
  // gives 0.
  const std::string mib(1 << 20, '\0');
  const uint32_t mibCrc = Crc(mib);
  uint32_t crc = 0;
  for (; count >= mib.size(); count -= mib.size()) {
    crc = static_cast<uint32_t>(crc32_combine64(crc, mibCrc, static_cast<z_off64_t>(mib.size())));
  }
  return Crc(mib.substr(0, count), crc);
}

// Deflate data of `data` that stands on its own and ends on a byte boundary without ending the
// stream (a sync flush): pieces made so can follow each other in one deflate stream.
std::string DeflatePiece(const std::string& data) {
  // Each call starts a fresh compressor, so the output refers to no earlier bytes and can be
  // repeated. The sync flush sets no final-block bit, which leaves the stream open for the next
  // piece.
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// A complete ZIP archive whose offsets count from its first byte.
std::string MakeZip(const std::vector<ZipEntry>& entries, ZipOptions options) {
  std::string zip, central;
  for (const ZipEntry& e : entries) {
    Record r;
    r.name = e.name;
    r.centralName = e.centralName.value_or(e.name);
    r.deflate = e.deflate;
    // The CRC is taken from the uncompressed data. A nonzero crcXor flips those bits in both
    // headers.
    r.crc = e.crcXor ^ Crc(e.data);
    std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    // The byte is flipped after the CRC and before the sizes are taken, so the sizes stay true and
    // only the data check fails. Empty stored data is left unchanged.
    if (e.corruptData && !stored.empty())
      stored[stored.size() / 2] ^= static_cast<char>(e.corruptMask);
    // Deltas are added in 64 bits and then cut to 32. For example, a stored size of 10 with a
    // delta of -11 gives -1, which is declared as 0xFFFFFFFF.
    r.compressed =
        static_cast<uint32_t>(static_cast<int64_t>(stored.size()) + e.compressedSizeDelta);
    r.size = static_cast<uint32_t>(static_cast<int64_t>(e.data.size()) + e.sizeDelta);
    r.dosTime = (e.hour << 11) | (e.minute << 5) | (e.second / 2);
    r.dosDate = ((e.year - 1980) << 9) | (e.month << 5) | e.day;
    // Taken before this entry is appended, so it points at its own local header.
    r.offset = zip.size();
    r.zip64 = e.zip64;
    r.markOffset = e.zip64;
    r.shortField = e.zip64ShortField;
    zip += LocalHeader(r) + stored;
    central += CentralHeader(r);
  }
  // A claimedEntries of 0 or more overrides the real count, even when it differs.
  const uint32_t count = options.claimedEntries >= 0 ? static_cast<uint32_t>(options.claimedEntries)
                                                     : static_cast<uint32_t>(entries.size());
  const uint64_t centralOffset = zip.size();
  zip += central;
  // Only the classic end record is written, with the plain central offset.
  zip += EndRecords(centralOffset, central.size(), count, false);
  return zip;
}

std::string MakeZerosZip64(const std::string& name, uint64_t zeros, const std::string& tail,
                           const std::string& after) {
  // Each full MiB appends the same piece. The remainder shares the last piece with the tail: 3 MiB
  // plus 10 zeros gives three copies, then one piece holding 10 zeros and the tail.
  const std::string mib(1 << 20, '\0');
  const std::string piece = DeflatePiece(mib);
  std::string data;
  data.reserve(static_cast<size_t>(zeros / mib.size() * piece.size() + 64 * 1024));
  uint64_t left = zeros;
  for (; left >= mib.size(); left -= mib.size()) data += piece;
  data += DeflatePiece(std::string(static_cast<size_t>(left), '\0') + tail);
  data += std::string("\x03\x00", 2);  // a last, empty block with fixed codes: the stream ends

  Record big;
  big.name = big.centralName = name;
  big.deflate = true;
  // The CRC of the zeros is continued over the tail.
  big.crc = Crc(tail, ZerosCrc(zeros));
  big.compressed = data.size();
  big.size = zeros + tail.size();
  // offset stays 0 and markOffset false, so only the sizes use ZIP64 fields. The second entry is
  // plain.
  big.zip64 = true;
  std::string zip = LocalHeader(big) + data;
  Record small;
  small.name = small.centralName = after;
  // The content is the literal "after", 5 bytes long; the entry's name comes from the `after`
  // argument.
  small.crc = Crc("after");
  small.compressed = small.size = 5;
  small.offset = zip.size();
  zip += LocalHeader(small) + "after";
  const std::string central = CentralHeader(big) + CentralHeader(small);
  const uint64_t centralOffset = zip.size();
  // The classic end record alone, for 2 entries.
  zip += central + EndRecords(centralOffset, central.size(), 2, false);
  return zip;
}

namespace {

// The stored archive of WriteSparseStoredZip64 but for its zeros: what comes before them and what
// comes after them.
struct SparsePieces {
  // head is the big entry's local header; rest is everything from the tail to the end.
  std::string head, rest;
};

SparsePieces SparseStoredZip64(const std::string& name, uint64_t zeros, const std::string& tail,
                               const std::string& after) {
  Record big;
  big.name = big.centralName = name;
  big.crc = Crc(tail, ZerosCrc(zeros));
  // Stored, so the compressed size equals the size.
  big.compressed = big.size = zeros + tail.size();
  big.zip64 = true;
  SparsePieces pieces;
  pieces.head = LocalHeader(big);
  Record small;
  small.name = small.centralName = after;
  small.crc = Crc("after");
  small.compressed = small.size = 5;
  small.offset = pieces.head.size() + zeros + tail.size();
  small.zip64 = small.markOffset = true;  // its local header lies past 4 GiB
  pieces.rest = tail + LocalHeader(small) + "after";
  const std::string central = CentralHeader(big) + CentralHeader(small);
  // At this point rest holds the tail, the second local header and "after", but not yet the
  // central directory.
  const uint64_t centralOffset = pieces.head.size() + zeros + pieces.rest.size();
  pieces.rest += central + EndRecords(centralOffset, central.size(), 2, true);
  return pieces;
}

}  // namespace

uint64_t SparseStoredZip64Length(const std::string& name, uint64_t zeros, const std::string& tail,
                                 const std::string& after) {
  const SparsePieces pieces = SparseStoredZip64(name, zeros, tail, after);
  // Equals the number of bytes WriteSparseStoredZip64 covers from `offset`.
  return pieces.head.size() + zeros + pieces.rest.size();
}

void WriteSparseStoredZip64(const std::string& path, uint64_t offset, const std::string& name,
                            uint64_t zeros, const std::string& tail, const std::string& after) {
  const SparsePieces pieces = SparseStoredZip64(name, zeros, tail, after);
  // Opening for update keeps any bytes already in the file. Only when that fails is the file
  // created.
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) file = std::fopen(path.c_str(), "w+b");
  if (file == nullptr) Fail("cannot write " + path);
  // The steps stop at the first failure. Seeking `zeros` bytes forward leaves a hole, so only the
  // head and rest reach the disk.
  const bool written =
      fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
      std::fwrite(pieces.head.data(), 1, pieces.head.size(), file) == pieces.head.size() &&
      fseeko(file, static_cast<off_t>(zeros), SEEK_CUR) == 0 &&
      std::fwrite(pieces.rest.data(), 1, pieces.rest.size(), file) == pieces.rest.size();
  // The file is closed whether or not the writes succeeded.
  if (std::fclose(file) != 0 || !written) Fail("cannot write " + path);
}

std::string MakeInstallerBytes(const std::vector<Package>& packages,
                               const std::string& headerText) {
  std::string bytes(3000, '\x90');
  bytes += std::string("QUARIX-") + "HEADER" + headerText;
  for (size_t i = 0; i < packages.size(); ++i)
    bytes += MakeSegment(static_cast<int>(i), packages[i]);
  return bytes;
}

// Index and count are written with no separator: index 1 with 12 entries gives "QUARIX-ZIP112-".
// Then come the archive length in decimal, "~" and the archive.
std::string MakeSegment(int index, const Package& package) {
  return std::string("QUARIX-") + "ZIP" + std::to_string(index) +
         std::to_string(package.entryCount < 0 ? 0 : package.entryCount) + "-" +
         std::to_string(package.zip.size()) + "~" + package.zip;
}

// Matches MakeInstallerBytes up to package 0's archive, with the length given rather than
// measured. Its size is therefore the offset where the archive's first byte belongs.
std::string MakeInstallerHead(uint64_t archiveLength, int entryCount,
                              const std::string& headerText) {
  return std::string(3000, '\x90') + "QUARIX-" + "HEADER" + headerText + "QUARIX-" + "ZIP0" +
         std::to_string(entryCount) + "-" + std::to_string(archiveLength) + "~";
}

}  // namespace quarix::testing
