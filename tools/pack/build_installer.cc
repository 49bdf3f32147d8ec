#include "tools/pack/build_installer.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/header.h"
#include "core/layout.h"
#include "tools/pack/package_zip.h"

namespace quarix {

bool BuildInstallerFile(const Manifest& manifest, const std::string& stubPath,
                        const std::string& output, std::string* error) {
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
  if (stub.find(HeaderMarker()) != std::string::npos ||
      stub.find(ArchiveMarker(0).substr(0, ArchiveMarker(0).size() - 1)) != std::string::npos) {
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
  if (ParseInstallerHeader(headerText, &check) != 1) {
    *error = "the header text would not load";
    return false;
  }

  const std::string temp = output + ".part";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = "cannot write " + temp;
    return false;
  }
  out << stub << HeaderMarker() << headerText;
  for (size_t i = 0; i < manifest.packages.size(); ++i) {
    const PackageSource& source = manifest.packages[i];
    PackageArchive archive;
    bool ok = source.folder.empty() ? ReadZipFile(source.zip, &archive, error)
                                    : ZipFolder(source.folder, &archive, error);
    if (!ok) {
      out.close();
      std::remove(temp.c_str());
      *error = "package " + std::to_string(i) + " (" + source.name + "): " + *error;
      return false;
    }
    // Marker bytes inside a package would be taken for a segment by a reader that searches for
    // them, so such a package is refused rather than shipped.
    if (archive.bytes.find(HeaderMarker()) != std::string::npos ||
        archive.bytes.find(ArchiveMarker(0).substr(0, ArchiveMarker(0).size() - 1)) !=
            std::string::npos) {
      out.close();
      std::remove(temp.c_str());
      *error = "package " + std::to_string(i) + " (" + source.name +
               "): its bytes contain an installer marker (a stored installer?); store it "
               "compressed or leave it out";
      return false;
    }
    out << FormatSegmentHead(static_cast<int>(i), archive.entryCount, archive.bytes.size())
        << archive.bytes;
  }
  out.close();
  if (!out) {
    std::remove(temp.c_str());
    *error = "cannot write " + temp;
    return false;
  }
  chmod(temp.c_str(), 0755);
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::remove(temp.c_str());
    *error = "cannot create " + output;
    return false;
  }
  return true;
}

}  // namespace quarix
