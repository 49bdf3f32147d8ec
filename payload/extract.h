// The extraction engine: entries of a package archive onto disk.
#ifndef QUARIX_PAYLOAD_EXTRACT_H_
#define QUARIX_PAYLOAD_EXTRACT_H_

#include <string>

namespace quarix {

inline constexpr int EXTRACT_CANCELLED = -120;

// Extracts every entry of the archive that OpenPackageArchive just located. 0 when the loop
// ended normally; 1 on failure (after "Failed to extract archive!") or Cancel.
int ExtractPackage();

// Extracts one entry of package 0 into the boot drive's root, always overwriting, without
// log records. 0 extracted; 1 failed (after "Failed to extract file %s"); 2 no such entry.
int ExtractSingleFile(const char* name);

// Makes the boot drive's root the current drive and directory.
void ChangeToBootRoot();
// Current drive from the path's first character (upper case), then current directory.
void ChangeDriveAndDirectory(const std::string& path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_EXTRACT_H_
