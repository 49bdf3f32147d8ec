// Fuzz target: the archive window and extraction into a throw-away machine.
//
// Input, in this order:
//   byte 0      options: bit 0 asks the overwrite question (the wizard's run) instead of answering
//               All (unattended); bits 1-2 the answer to every question (0 Yes, 1 All, 2 No,
//               3 Cancel); bit 3 also extracts the first package name's entry alone
//               (ExtractSingleFile); bit 4 gives the installer an integrity record and the closing
//               seal marker; bit 5 signs a record made here (with a fixed test key).
//   header      the header text through its first "~"; without a "~" the test kit's default header
//               is used and all the remaining bytes are packages.
//   record      with bit 4, when the rest begins with the seal marker: the record as given, through
//               its ";" (at most kMaxRecordBytes); otherwise a record is made for the bytes, as the
//               packer makes it.
//   packages    the rest, cut at every "--NEXT--" (at most 20 are used). Each package: one byte
//               for the entry count its segment declares (255: the count the archive's own end
//               record gives), one signed byte added to the archive length its segment declares,
//               then the ZIP archive.
//
// The installer file is a stub, the header marker and text, and one segment per package. Each
// package is located (OpenPackageArchive) and extracted (ExtractPackage) into a bare machine, its
// install log captured; the payload is checked against its record first (CheckPayload), and
// extracted whatever the check says, so that the extraction's own checks stay on trial. Beyond the
// sanitizers, the target aborts at once when extraction hands the platform layer a path to write
// that leads out of the machine's drives, and after the input when anything outside the drives (the
// machine's settings, the installer file, the folders around the machine) was made, changed or
// removed; and when the check passes a payload the bytes do not match (their digest in memory is
// not the record's), or fails a record made for the bytes whose header holds no marker text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/header.h"
#include "core/install_context.h"
#include "core/install_ui.h"
#include "core/layout.h"
#include "core/payload_check.h"
#include "core/payload_digest.h"
#include "fuzz/sandbox.h"
#include "payload/archive.h"
#include "payload/extract.h"
#include "testing/host_files.h"
#include "testing/installer.h"
#include "testing/integrity.h"
#include "testing/recording_ui.h"
#include "testing/zip.h"

namespace {

using quarix::fuzz::Fatal;

constexpr std::string_view kPackageSeparator = "--NEXT--";

// The entry count an archive's end record gives (0 when it has none).
uint32_t EndRecordCount(std::string_view zip) {
  if (zip.size() < 22) return 0;
  for (size_t at = zip.size() - 22 + 1; at-- > 0;) {
    if (zip.compare(at, 4, "PK\x05\x06") == 0) {
      return static_cast<uint8_t>(zip[at + 10]) |
             static_cast<uint32_t>(static_cast<uint8_t>(zip[at + 11])) << 8;
    }
    if (zip.size() - at > 22 + 65535) break;
  }
  return 0;
}

std::string InstallerBytes(std::string_view header, std::string_view record,
                           std::string_view packages, int* count) {
  std::string bytes(256, '\x90');
  bytes += quarix::HeaderMarker();
  bytes.append(header);
  bytes.append(record);
  *count = 0;
  if (packages.empty()) return bytes;
  for (std::string_view part : quarix::fuzz::SplitAll(packages, kPackageSeparator)) {
    if (*count == quarix::kMaxPackages) break;
    uint32_t entries = 0;
    int delta = 0;
    if (part.size() >= 2) {
      entries = static_cast<uint8_t>(part[0]);
      delta = static_cast<int8_t>(part[1]);
      part.remove_prefix(2);
    }
    if (entries == 255) entries = EndRecordCount(part);
    const int64_t length = std::max<int64_t>(0, static_cast<int64_t>(part.size()) + delta);
    bytes += quarix::FormatSegmentHead(*count, entries, static_cast<uint64_t>(length));
    bytes.append(part);
    ++*count;
  }
  return bytes;
}

// Checks exeFile (made of `bytes`) as the installer does.
void CheckIntegrity(quarix::InstallState& state, const std::string& bytes, std::string_view header,
                    bool madeHere) {
  int64_t position = -1;
  quarix::InstallerHeader parsed;
  (void)quarix::ReadInstallerHeader(state.exeFile, &parsed, &position);
  const quarix::PayloadCheck check =
      quarix::CheckPayload(state.exeFile, position, quarix::TrustList());
  if (check.status == quarix::PayloadStatus::kIntact) {
    const quarix::RecordLocation& at = check.location;
    const quarix::IntegrityRecord& r = at.record;
    if (at.recordEnd + (r.payloadBytes - r.headerBytes) != bytes.size()) {
      Fatal("passed a payload of another length than its record's");
    }
    const std::string covered =
        bytes.substr(at.payloadStart, r.headerBytes) + bytes.substr(at.recordEnd);
    std::string digest;
    if (quarix::DigestBytes(r.kind, covered, &digest) != quarix::DigestResult::kDone ||
        digest != r.digest) {
      Fatal("passed a payload whose digest is not its record's");
    }
  }
  // A record made for these bytes holds, unless marker text in the header text hides it.
  if (madeHere && header.find("QUARIX-") == std::string_view::npos &&
      header.size() <= quarix::kMaxHeaderBytes && check.status != quarix::PayloadStatus::kIntact) {
    Fatal("a record made for the bytes does not hold: " + check.detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarix::fuzz::FuzzMachine machine({.bare = true});
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view header, packages;
  if (const size_t end = rest.find('~'); end != std::string_view::npos) {
    header = rest.substr(0, end + 1);
    packages = rest.substr(end + 1);
  } else {
    header = quarix::testing::kTestHeaderText;
    packages = rest;
  }
  // The record, as given or made here.
  const bool sealed = (options & 16) != 0;
  std::string_view record;
  if (sealed && packages.substr(0, quarix::SealMarker().size()) == quarix::SealMarker()) {
    const size_t end = packages.substr(0, quarix::kMaxRecordBytes).find(quarix::kRecordEnd);
    record = packages.substr(0, end == std::string_view::npos ? packages.size() : end + 1);
    packages.remove_prefix(record.size());
  }
  const bool madeHere = sealed && record.empty();
  int count = 0;
  std::string bytes = InstallerBytes(header, record, packages, &count);
  if (madeHere) {
    static const platform::crypto::Ed25519Seed seed = quarix::testing::TestSeed(1);
    bytes = quarix::testing::WithIntegrityRecord(bytes, (options & 32) != 0 ? &seed : nullptr);
  } else if (sealed) {
    bytes += quarix::SealMarker();
  }

  machine.Reset();
  quarix::InstallContext ctx;
  quarix::InstallState& state = ctx.state;
  quarix::testing::LogCapture log(state);
  const std::string exePath = quarix::fuzz::SandboxRoot() + "/setup.exe";
  quarix::testing::WriteHostFile(exePath, bytes);
  if (platform::OpenHostFile(exePath, "rb", &state.exeFile) != platform::NO_ERROR)
    Fatal("cannot open " + exePath);

  quarix::testing::RecordingUi ui;
  quarix::testing::ScopedUi scopedUi(ctx, &ui);
  const auto answer = static_cast<quarix::OverwriteAnswer>((options >> 1) & 3);
  ui.QueueAnswers({answer, answer, answer, answer, answer, answer, answer, answer});
  state.unattended = (options & 1) == 0;
  quarix::ChangeDriveAndDirectory(ctx.env(), "C:\\");
  CheckIntegrity(state, bytes, header, madeHere);
  {
    quarix::fuzz::WriteGuard guard(machine.root(), {log.path()});
    if (quarix::LoadInstallerHeader(ctx) == quarix::HeaderResult::kLoaded)
      state.installPath = state.header.installRoot;
    for (int i = 0; i < count; ++i) {
      if (quarix::OpenPackageArchive(ctx, i) == 1) (void)quarix::ExtractPackage(ctx);
    }
    if ((options & 8) != 0 && !state.header.packageNames.empty()) {
      (void)quarix::ExtractSingleFile(ctx, state.header.packageNames[0].c_str());
    }
    guard.Check();
  }
  state.exeFile.Close();
  return 0;
}
