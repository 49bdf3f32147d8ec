// The ZIP archive of one package: made from a folder, or taken byte for byte from a file.
#ifndef QUARIX_TOOLS_PACK_PACKAGE_ZIP_H_
#define QUARIX_TOOLS_PACK_PACKAGE_ZIP_H_

#include <cstdint>
#include <string>

namespace quarix {

struct PackageArchive {
  std::string bytes;        // the whole archive
  uint32_t entryCount = 0;  // entries of its central directory
};

// Zips a folder with deflate level 6: every file and folder below it, in sorted order of their
// names ("dir/" for folders), with the files' modification dates. False with a message naming the
// file on failure.
bool ZipFolder(const std::string& folder, PackageArchive* archive, std::string* error);

// Reads a zip file and counts its entries; false with a message when it cannot be read or is not a
// zip archive.
bool ReadZipFile(const std::string& path, PackageArchive* archive, std::string* error);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_PACKAGE_ZIP_H_
