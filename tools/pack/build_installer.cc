#include "tools/pack/build_installer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/header.h"
#include "core/layout.h"
#include "core/payload_digest.h"
#include "platform/crypto.h"
#include "platform/file.h"
#include "tools/pack/package_zip.h"
#include "tools/pack/signing_keys.h"

namespace quarix {

namespace {

// Copies [offset, offset + length) of `from` to `out`. False on a short read or a failed write.
bool CopyRange(const platform::File& from, uint64_t offset, uint64_t length, std::ofstream& out) {
  std::vector<char> buffer(1 << 20);
  while (length > 0) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length));
    size_t got = 0;
    if (from.ReadAt(offset, buffer.data(), size, &got) != platform::NO_ERROR || got != size) {
      return false;
    }
    out.write(buffer.data(), static_cast<std::streamsize>(size));
    if (!out) return false;
    offset += size;
    length -= size;
  }
  return true;
}

// The record for the covered bytes in `body` (header marker and text, headerBytes long, then the
// package segments and the closing seal marker), signed with `seed` when sign is set.
bool MakeRecord(const platform::File& body, uint64_t headerBytes, bool sign,
                const platform::crypto::Ed25519Seed& seed, IntegrityRecord* record,
                std::string* error) {
  uint64_t size = 0;
  if (body.Size(&size) != platform::NO_ERROR) {
    *error = "cannot read back the payload";
    return false;
  }
  IntegrityRecord r;
  r.kind = sign ? DigestKind::kSha256Pieces : DigestKind::kCrc64;
  r.headerBytes = headerBytes;
  r.payloadBytes = size;
  const FileRange all[] = {{0, size}};
  switch (DigestFileRanges(body, r.kind, all, &r.digest)) {
    case DigestResult::kDone:
      break;
    case DigestResult::kReadFailed:
      *error = "cannot read back the payload";
      return false;
    case DigestResult::kNoLibrary:
      *error = "cannot sign: " + platform::crypto::LoadError();
      return false;
  }
  if (sign) {
    if (!platform::crypto::Ed25519PublicKeyOf(seed, &r.key)) {
      *error = "cannot sign: the private key cannot be used";
      return false;
    }
    r.isSigned = true;
    if (!platform::crypto::Ed25519Sign(seed, SignedRecordText(r), &r.signature)) {
      *error = "cannot sign the integrity record";
      return false;
    }
  }
  *record = std::move(r);
  return true;
}

bool HasMarker(const std::string& bytes) {
  return bytes.find(HeaderMarker()) != std::string::npos ||
         bytes.find(ArchiveMarker(0).substr(0, ArchiveMarker(0).size() - 1)) != std::string::npos;
}

}  // namespace

bool BuildInstallerFile(const Manifest& manifest, const std::string& stubPath,
                        const std::string& output, const std::string& signingKeyPath,
                        std::string* error) {
  std::string stub;
  {
    std::ifstream in(stubPath, std::ios::binary);
    if (!in) {
      *error = "cannot read the stub " + stubPath;
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    stub = s.str();
  }
  // A stub that already carries a marker would make the installer find the wrong one.
  if (HasMarker(stub) || stub.find(SealMarker()) != std::string::npos) {
    *error = "the stub " + stubPath + " already contains an installer marker";
    return false;
  }

  const std::string headerText = FormatInstallerHeader(manifest.header);
  if (headerText.size() > kMaxHeaderBytes) {
    *error = "the header text is " + std::to_string(headerText.size()) + " bytes; at most " +
             std::to_string(kMaxHeaderBytes) + " fit";
    return false;
  }
  InstallerHeader check;
  if (ParseInstallerHeader(headerText, &check) != HeaderResult::kLoaded) {
    *error = "the header text would not load";
    return false;
  }
  // The key is read before anything is written: a build that cannot sign makes no file.
  const bool sign = !signingKeyPath.empty();
  platform::crypto::Ed25519Seed seed{};
  if (sign && !ReadPrivateKey(signingKeyPath, &seed, error)) return false;

  // The bytes the record covers go to a file of their own first: the record, which stands before
  // the packages, depends on all of them.
  const std::string body = output + ".body";
  const std::string temp = output + ".part";
  auto fail = [&](const std::string& message) {
    std::remove(body.c_str());
    std::remove(temp.c_str());
    *error = message;
    return false;
  };
  std::ofstream out(body, std::ios::binary | std::ios::trunc);
  if (!out) return fail("cannot write " + body);
  out << HeaderMarker() << headerText;
  const uint64_t headerBytes = HeaderMarker().size() + headerText.size();
  for (size_t i = 0; i < manifest.packages.size(); ++i) {
    const PackageSource& source = manifest.packages[i];
    PackageArchive archive;
    std::string why;
    bool ok = source.folder.empty() ? ReadZipFile(source.zip, &archive, &why)
                                    : ZipFolder(source.folder, &archive, &why);
    if (!ok) {
      out.close();
      return fail("package " + std::to_string(i) + " (" + source.name + "): " + why);
    }
    // Marker bytes inside a package would be taken for a segment by a reader that searches for
    // them, so such a package is refused rather than shipped.
    if (HasMarker(archive.bytes)) {
      out.close();
      return fail("package " + std::to_string(i) + " (" + source.name +
                  "): its bytes contain an installer marker (a stored installer?); store it "
                  "compressed or leave it out");
    }
    out << FormatSegmentHead(static_cast<int>(i), archive.entryCount, archive.bytes.size())
        << archive.bytes;
  }
  out << SealMarker();
  out.close();
  if (!out) return fail("cannot write " + body);

  platform::File covered;
  if (platform::OpenHostFile(body, "rb", &covered) != platform::NO_ERROR) {
    return fail("cannot read back " + body);
  }
  IntegrityRecord record;
  std::string why;
  if (!MakeRecord(covered, headerBytes, sign, seed, &record, &why)) return fail(why);

  std::ofstream final(temp, std::ios::binary | std::ios::trunc);
  if (!final) return fail("cannot write " + temp);
  final << stub;
  const bool copied = CopyRange(covered, 0, headerBytes, final) &&
                      (final << FormatIntegrityRecord(record)) &&
                      CopyRange(covered, headerBytes, record.payloadBytes - headerBytes, final);
  final.close();
  covered.Close();
  if (!copied || !final) return fail("cannot write " + temp);
  std::remove(body.c_str());
  chmod(temp.c_str(), 0755);
  if (std::rename(temp.c_str(), output.c_str()) != 0) return fail("cannot create " + output);
  return true;
}

}  // namespace quarix
