#include "testing/zip.h"

#include <zlib.h>

namespace quarix::testing {

namespace {

void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

}  // namespace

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

// A complete ZIP archive whose offsets count from its first byte.
std::string MakeZip(const std::vector<ZipEntry>& entries, ZipOptions options) {
  std::string zip, central;
  for (const ZipEntry& e : entries) {
    const uint32_t crc =
        e.crcXor ^ static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                               static_cast<uInt>(e.data.size())));
    std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    if (e.corruptData && !stored.empty())
      stored[stored.size() / 2] ^= static_cast<char>(e.corruptMask);
    const uint32_t compressedSize =
        static_cast<uint32_t>(static_cast<int64_t>(stored.size()) + e.compressedSizeDelta);
    const uint32_t size = static_cast<uint32_t>(static_cast<int64_t>(e.data.size()) + e.sizeDelta);
    const uint32_t dosTime = (e.hour << 11) | (e.minute << 5) | (e.second / 2);
    const uint32_t dosDate = ((e.year - 1980) << 9) | (e.month << 5) | e.day;
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    Put32(&zip, 0x04034b50);
    Put16(&zip, 20);
    Put16(&zip, 0);
    Put16(&zip, e.deflate ? 8 : 0);
    Put16(&zip, dosTime);
    Put16(&zip, dosDate);
    Put32(&zip, crc);
    Put32(&zip, compressedSize);
    Put32(&zip, size);
    Put16(&zip, static_cast<uint32_t>(e.name.size()));
    Put16(&zip, 0);
    zip += e.name;
    zip += stored;

    Put32(&central, 0x02014b50);
    Put16(&central, 20);
    Put16(&central, 20);
    Put16(&central, 0);
    Put16(&central, e.deflate ? 8 : 0);
    Put16(&central, dosTime);
    Put16(&central, dosDate);
    Put32(&central, crc);
    Put32(&central, compressedSize);
    Put32(&central, size);
    Put16(&central, static_cast<uint32_t>(e.name.size()));
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put32(&central, (!e.name.empty() && e.name.back() == '/') ? 0x10 : 0);
    Put32(&central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(zip.size());
  zip += central;
  const uint32_t count = options.claimedEntries >= 0 ? static_cast<uint32_t>(options.claimedEntries)
                                                     : static_cast<uint32_t>(entries.size());
  Put32(&zip, 0x06054b50);
  Put16(&zip, 0);
  Put16(&zip, 0);
  Put16(&zip, count);
  Put16(&zip, count);
  Put32(&zip, static_cast<uint32_t>(central.size()));
  Put32(&zip, centralOffset);
  Put16(&zip, 0);
  return zip;
}

std::string MakeInstallerBytes(const std::vector<Package>& packages,
                               const std::string& headerText) {
  std::string bytes(3000, '\x90');
  bytes += std::string("QUARIX-") + "HEADER" + headerText;
  for (size_t i = 0; i < packages.size(); ++i) {
    bytes += std::string("QUARIX-") + "ZIP" + std::to_string(i) +
             std::to_string(packages[i].entryCount < 0 ? 0 : packages[i].entryCount) + "-" +
             std::to_string(packages[i].zip.size()) + "~" + packages[i].zip;
  }
  return bytes;
}

}  // namespace quarix::testing
