#include "tools/pack/inspect.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/header.h"
#include "core/install_state.h"
#include "core/layout.h"
#include "core/payload_check.h"
#include "core/trust_list.h"
#include "payload/archive.h"
#include "payload/entry_name.h"
#include "payload/extract.h"
#include "payload/raw_stream.h"
#include "payload/whole_entry.h"
#include "payload/zip_entry.h"
#include "platform/file.h"
#include "tools/pack/signing_keys.h"
#include "unzip.h"

namespace quarix {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "quarix-pack: %s\n", message.c_str());
  return 1;
}

// An installer file opened for reading, with its header.
struct Installer {
  std::string path;
  mutable platform::File file;  // read by the inspections, which move its position
  InstallerHeader header;
  int64_t headerPosition = -1;
};

// Opens the installer and reads its header. 0, or the exit code after a message.
int OpenInstaller(const std::string& path, Installer* installer) {
  installer->path = path;
  if (platform::OpenHostFile(path, "rb", &installer->file) != platform::NO_ERROR) {
    return Fail("cannot open " + path);
  }
  const HeaderResult header =
      ReadInstallerHeader(installer->file, &installer->header, &installer->headerPosition);
  if (header == HeaderResult::kLoaded) return 0;
  // A payload whose record says it is damaged is named so, whatever part of it broke.
  const PayloadCheck check = CheckPayload(installer->file, installer->headerPosition, TrustList());
  if (check.status == PayloadStatus::kDamaged || check.status == PayloadStatus::kBadSignature) {
    return Fail(path + ": the payload is damaged: " + check.detail);
  }
  if (header == HeaderResult::kMissing) return Fail(path + ": no installer header found");
  return Fail(path + ": the installer header is incomplete or cannot be used");
}

// The integrity record's lines of `header`: what it is and who signed it, without checking.
void PrintRecord(const Installer& installer) {
  const RecordLocation location = LocateIntegrityRecord(installer.file, installer.headerPosition);
  switch (location.state) {
    case RecordLocation::State::kNone:
      std::printf("integrity: none (built without an integrity record)\nsignature: none\n");
      return;
    case RecordLocation::State::kDamaged:
      std::printf("integrity: damaged (%s)\n", location.detail.c_str());
      return;
    case RecordLocation::State::kFound:
      break;
  }
  const IntegrityRecord& r = location.record;
  std::printf("integrity: %s digest of %llu bytes\n", DigestKindName(r.kind),
              static_cast<unsigned long long>(r.payloadBytes));
  if (r.isSigned) {
    std::printf("signature: ed25519 key %s\n", KeyFingerprint(r.key).c_str());
  } else {
    std::printf("signature: none\n");
  }
}

// The integrity record's part of `verify`: prints what holds, says on stderr what does not. False
// when the record is damaged, its signature does not hold, or a key was asked for and the installer
// is not signed by it.
bool VerifyRecord(const Installer& installer, const std::string& keyPath) {
  PublicKeyLine wanted;
  if (!keyPath.empty()) {
    std::string error;
    if (!ReadPublicKeyFile(keyPath, &wanted, &error)) {
      Fail(error);
      return false;
    }
  }
  const PayloadCheck check = CheckPayload(installer.file, installer.headerPosition, TrustList());
  const IntegrityRecord& r = check.location.record;
  switch (check.status) {
    case PayloadStatus::kNoRecord:
      std::printf("integrity: none (built without an integrity record)\n");
      if (!keyPath.empty()) {
        Fail(installer.path + ": not signed (no integrity record), so not by the key of " +
             keyPath);
        return false;
      }
      return true;
    case PayloadStatus::kIntact:
      break;
    case PayloadStatus::kBadSignature:
      Fail(installer.path + ": the signature does not hold: the installer is damaged");
      return false;
    case PayloadStatus::kNoLibrary:
      Fail(installer.path + ": the integrity record cannot be checked: " + check.detail);
      return false;
    default:
      Fail(installer.path + ": the payload is damaged: " + check.detail);
      return false;
  }
  std::printf("integrity: %s digest of %llu bytes OK\n", DigestKindName(r.kind),
              static_cast<unsigned long long>(r.payloadBytes));
  if (!r.isSigned) {
    std::printf("signature: none\n");
    if (keyPath.empty()) return true;
    Fail(installer.path + ": not signed, so not by the key of " + keyPath);
    return false;
  }
  std::printf("signed by: ed25519 key %s\n", KeyFingerprint(r.key).c_str());
  if (keyPath.empty()) return true;
  if (r.key != wanted.key) {
    Fail(installer.path + ": signed by key " + KeyFingerprint(r.key) + ", not by the key of " +
         keyPath + " (" + KeyFingerprint(wanted.key) + ")");
    return false;
  }
  std::printf("the key of %s\n", keyPath.c_str());
  return true;
}

std::string PackageName(const Installer& installer, int index) {
  return "package " + std::to_string(index) + " (" +
         installer.header.packageNames[static_cast<size_t>(index)] + ")";
}

// Locates package `index` and opens its archive window for minizip; null after a message.
unzFile OpenPackage(const Installer& installer, int index, SegmentHead* head) {
  int64_t start = 0;
  if (!LocatePackageSegment(installer.file, index, &start, head)) {
    Fail(installer.path + ": " + PackageName(installer, index) + " has no archive marker");
    return nullptr;
  }
  unzFile unz =
      OpenArchiveWindow(&installer.file, static_cast<uint64_t>(start), head->archiveLength);
  if (unz == nullptr) {
    Fail(installer.path + ": " + PackageName(installer, index) + ": the archive cannot be opened");
  }
  return unz;
}

// A name as it can be shown on one line: control characters and bytes from 0x7F up as \xNN.
std::string Printable(const std::string& name) {
  std::string text;
  for (unsigned char c : name) {
    if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string ReadFailure(unzFile unz) {
  const platform::ApiRet cause = ArchiveShortReadCause(unz);
  return cause == platform::NO_ERROR || cause == platform::ERROR_INVALID_FUNCTION
             ? "the package ends before it"
             : "error " + std::to_string(cause);
}

// The data of a deflated or stored entry read as the installer reads it (payload/raw_stream.h),
// into nothing: true with *crc and *size when that decided the entry.
bool StreamIntoNothing(unzFile unz, const ArchiveEntry& entry, uint64_t dataStart, uint32_t* crc,
                       uint64_t* size) {
  if (!IsWholeEntry(entry.info) && !IsRawStreamEntry(entry.info)) return false;
  platform::File nothing;
  if (platform::OpenHostFile("/dev/null", "wb", &nothing) != platform::NO_ERROR) return false;
  platform::ApiRet writeError = platform::NO_ERROR;
  return StreamRawEntry(unz, entry.info, dataStart, &nothing, crc, size, &writeError) ==
         RawStreamResult::kDone;
}

// Checks the current entry as the installer would extract it: its record, its name, its local
// header and its data (CRC and size). False with *problem.
bool VerifyEntry(unzFile unz, uint64_t number, std::vector<char>& buffer, std::string* problem) {
  ArchiveEntry entry;
  const std::string nth = "entry " + std::to_string(number);
  switch (ReadCurrentEntry(unz, &entry)) {
    case EntryResult::kOk:
      break;
    case EntryResult::kNameRefused:
      *problem = nth + ": its name is longer than " + std::to_string(kMaxEntryName) + " characters";
      return false;
    case EntryResult::kReadFailed:
      *problem = nth + " cannot be read: " + ReadFailure(unz);
      return false;
    default:
      *problem = nth + ": its directory record is damaged";
      return false;
  }
  const std::string name = "entry " + Printable(entry.name);
  for (unsigned char c : entry.name) {
    if (c < 0x20 || c == 0x7F) {
      *problem = name + ": its name holds a control character";
      return false;
    }
  }
  uint64_t dataStart = 0;
  const char* disagreement = "its local header is damaged";
  switch (CheckLocalHeader(unz, entry, &dataStart, &disagreement)) {
    case EntryResult::kOk:
      break;
    case EntryResult::kReadFailed:
      *problem = name + " cannot be read: " + ReadFailure(unz);
      return false;
    default:
      *problem = name + ": " + disagreement;
      return false;
  }
  uint32_t crc = 0;
  uint64_t size = 0;
  int got = 0;
  int closed = UNZ_OK;
  if (!StreamIntoNothing(unz, entry, dataStart, &crc, &size)) {
    // What the fast ways leave undecided the library streams, as the installer does; the CRC and
    // the size are counted here too, since the library checks the CRC only when exactly the
    // declared size came out.
    if (unzOpenCurrentFile(unz) != UNZ_OK || unzGetCurrentFileZStreamPos64(unz) != dataStart) {
      unzCloseCurrentFile(unz);
      *problem = name + " cannot be opened";
      return false;
    }
    uLong sum = crc32(0, nullptr, 0);
    size = 0;
    while ((got = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()))) >
           0) {
      sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
      size += static_cast<uint64_t>(got);
    }
    crc = static_cast<uint32_t>(sum);
    closed = unzCloseCurrentFile(unz);
  }
  if (got == 0 && closed == UNZ_OK &&
      (crc != entry.info.crc || size != entry.info.uncompressed_size)) {
    closed = UNZ_CRCERROR;
  }
  if (got == UNZ_ERRNO) {
    *problem = name + " cannot be read: " + ReadFailure(unz);
    return false;
  }
  if (got < 0 || closed != UNZ_OK) {
    *problem = name + " is damaged" +
               (closed == UNZ_CRCERROR ? " (CRC mismatch)" : " (data cannot be read)");
    return false;
  }
  return true;
}

}  // namespace

int PrintHeader(const std::string& installer) {
  Installer opened;
  if (int rc = OpenInstaller(installer, &opened)) return rc;
  const InstallerHeader& h = opened.header;
  const std::pair<const char*, const std::string*> texts[] = {
      {"product", &h.productName},       {"version", &h.version},
      {"caption", &h.caption},           {"install_root", &h.installRoot},
      {"folder_list", &h.folderList},    {"program_list", &h.programList},
      {"shadow_list", &h.shadowList},    {"object_list", &h.objectList},
      {"set_list", &h.setVariableList},  {"path_list", &h.pathAdditionList},
      {"config_list", &h.configLineList}};
  for (const auto& [name, value] : texts) std::printf("%s: %s\n", name, value->c_str());
  std::printf("picture_width: %d\npicture_height: %d\npackage_count: %d\n", h.pictureWidth,
              h.pictureHeight, h.packageCount);
  for (int32_t k = 0; k < h.packageCount; ++k) {
    std::printf("package %d: %s\n", k, h.packageNames[static_cast<size_t>(k)].c_str());
  }
  PrintRecord(opened);
  return 0;
}

int ListPackages(const std::string& installer) {
  Installer opened;
  if (int rc = OpenInstaller(installer, &opened)) return rc;
  for (int i = 0; i < opened.header.packageCount; ++i) {
    SegmentHead head;
    unzFile unz = OpenPackage(opened, i, &head);
    if (unz == nullptr) return 1;
    std::printf("%s: %u entries, %" PRIu64 " bytes\n", PackageName(opened, i).c_str(),
                head.entryCount, head.archiveLength);
    for (int rc = unzGoToFirstFile(unz); rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
      ArchiveEntry entry;
      if (ReadCurrentEntry(unz, &entry) != EntryResult::kOk) {
        unzClose(unz);
        return Fail(installer + ": " + PackageName(opened, i) + ": cannot read the entry list");
      }
      const tm_unz& d = entry.info.tmu_date;
      std::printf("  %10" PRIu64 "  %04u-%02u-%02u %02u:%02u:%02u  %s\n",
                  static_cast<uint64_t>(entry.info.uncompressed_size), d.tm_year, d.tm_mon + 1,
                  d.tm_mday, d.tm_hour, d.tm_min, d.tm_sec, Printable(entry.name).c_str());
    }
    unzClose(unz);
  }
  return 0;
}

int VerifyPackages(const std::string& installer, const std::string& keyPath) {
  Installer opened;
  if (int rc = OpenInstaller(installer, &opened)) return rc;
  // The entries are read also after a failed record, so that the report names what broke.
  const bool recordHolds = VerifyRecord(opened, keyPath);
  std::vector<char> buffer(32768);
  for (int i = 0; i < opened.header.packageCount; ++i) {
    SegmentHead head;
    unzFile unz = OpenPackage(opened, i, &head);
    if (unz == nullptr) return 1;
    const std::string where = installer + ": " + PackageName(opened, i);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) != UNZ_OK) {
      unzClose(unz);
      return Fail(where + ": the archive cannot be read");
    }
    uint64_t walked = 0;
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
      ++walked;
      std::string problem;
      if (!VerifyEntry(unz, walked, buffer, &problem)) {
        unzClose(unz);
        return Fail(where + ": " + problem);
      }
    }
    unzClose(unz);
    if (rc != UNZ_END_OF_LIST_OF_FILE) return Fail(where + ": the entry list is damaged");
    if (walked != global.number_entry || walked != head.entryCount) {
      return Fail(where + ": the segment declares " + std::to_string(head.entryCount) +
                  " entries, the archive has " + std::to_string(walked));
    }
    std::printf("%s: %" PRIu64 " entries OK\n", PackageName(opened, i).c_str(), walked);
  }
  if (!recordHolds) return 1;
  std::printf("%s: OK\n", installer.c_str());
  return 0;
}

}  // namespace quarix
