// Fuzz target: the installer header parser.
//
// Input: the header text, the bytes that follow the header marker in an installer file.
//
// Each input is parsed directly (ParseInstallerHeader) and read back from an in-memory installer
// file of a stub, the marker and the input (ReadInstallerHeader), its first bytes are read as
// a package segment head (ParseSegmentHead), and the bytes after its first "~" as an integrity
// record (ParseIntegrityRecord), which stands there in an installer that has one. Beyond the
// sanitizers, the target aborts when an accepted header breaks the parser's contract (package
// count, one name per package, the root's length), when the two ways of reading disagree, when an
// accepted header does not read back the same after being written out again, or when an accepted
// record breaks its form (lengths, digest, a signature only over SHA-256 pieces) or is not the one
// way of writing it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/header.h"
#include "core/install_state.h"
#include "core/layout.h"
#include "fuzz/sandbox.h"

namespace {

using quarix::fuzz::Fatal;

bool SameFields(const quarix::InstallerHeader& a, const quarix::InstallerHeader& b) {
  return a.productName == b.productName && a.version == b.version && a.caption == b.caption &&
         a.installRoot == b.installRoot && a.folderList == b.folderList &&
         a.programList == b.programList && a.shadowList == b.shadowList &&
         a.objectList == b.objectList && a.setVariableList == b.setVariableList &&
         a.pathAdditionList == b.pathAdditionList && a.configLineList == b.configLineList &&
         a.pictureWidth == b.pictureWidth && a.pictureHeight == b.pictureHeight &&
         a.packageCount == b.packageCount && a.packageNames == b.packageNames &&
         a.loaded == b.loaded;
}

void CheckAccepted(const quarix::InstallerHeader& h) {
  if (!h.loaded) Fatal("an accepted header is not marked loaded");
  if (h.packageCount < 0 || h.packageCount > quarix::kMaxPackages) {
    Fatal("accepted package count " + std::to_string(h.packageCount));
  }
  if (h.packageNames.size() != static_cast<size_t>(h.packageCount)) {
    Fatal("package names do not match the package count");
  }
  if (h.installRoot.size() > quarix::kMaxPath) Fatal("accepted an installRoot beyond 399");
  quarix::InstallerHeader again;
  if (quarix::ParseInstallerHeader(quarix::FormatInstallerHeader(h), &again) !=
          quarix::HeaderResult::kLoaded ||
      !SameFields(h, again)) {
    Fatal("an accepted header does not read back the same once written out");
  }
}

void CheckRecord(const quarix::IntegrityRecord& r, std::string_view text) {
  if (text.size() > quarix::kMaxRecordBytes) Fatal("accepted a record beyond its longest");
  if (r.headerBytes < quarix::HeaderMarker().size() + 1 || r.payloadBytes < r.headerBytes) {
    Fatal("accepted a record whose lengths cannot be");
  }
  if (r.digest.size() != (r.kind == quarix::DigestKind::kCrc64 ? 16u : 64u)) {
    Fatal("accepted a digest of the wrong length");
  }
  if (r.isSigned && r.kind != quarix::DigestKind::kSha256Pieces) {
    Fatal("accepted a signature over a checksum");
  }
  if (quarix::FormatIntegrityRecord(r) != text) Fatal("an accepted record reads in two ways");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  quarix::InstallerHeader parsed;
  const quarix::HeaderResult result = quarix::ParseInstallerHeader(text, &parsed);
  if (result != quarix::HeaderResult::kDamaged && result != quarix::HeaderResult::kLoaded) {
    Fatal("ParseInstallerHeader gave " + std::to_string(static_cast<int>(result)));
  }
  if (result == quarix::HeaderResult::kLoaded) CheckAccepted(parsed);
  if (result == quarix::HeaderResult::kDamaged && parsed.loaded)
    Fatal("a refused header changed the result");

  // The same text inside an installer file: only the first kMaxHeaderBytes after the marker count.
  std::string file(64, '\x90');
  file += quarix::HeaderMarker();
  file.append(text);
  FILE* stream = fmemopen(file.data(), file.size(), "rb");
  if (stream == nullptr) Fatal("fmemopen failed");
  platform::File memory = platform::AdoptHostStream(stream);
  quarix::InstallerHeader read;
  const quarix::HeaderResult fromFile = quarix::ReadInstallerHeader(memory, &read);
  memory.Close();
  quarix::InstallerHeader expected;
  const quarix::HeaderResult direct =
      quarix::ParseInstallerHeader(text.substr(0, quarix::kMaxHeaderBytes), &expected);
  if (fromFile != direct ||
      (direct == quarix::HeaderResult::kLoaded && !SameFields(read, expected))) {
    Fatal("ReadInstallerHeader and ParseInstallerHeader disagree");
  }

  const quarix::SegmentHead head =
      quarix::ParseSegmentHead(text.substr(0, quarix::kSegmentHeadBytes));
  if (head.length > std::min(text.size(), quarix::kSegmentHeadBytes)) {
    Fatal("a segment head longer than its bytes");
  }

  if (const size_t end = text.find(quarix::kHeaderEnd); end != std::string_view::npos) {
    const std::string_view after = text.substr(end + 1);
    quarix::IntegrityRecord record;
    const size_t length = quarix::ParseIntegrityRecord(after, &record);
    if (length > 0) CheckRecord(record, after.substr(0, length));
  }
  return 0;
}
