// Layout of the payload appended to the installer stub, shared by the stub and the packer:
//
//   stub image | header marker | header text "f0-f1-...-f13-name0-...~"
//   | per package i: archive marker, i, entry count, "-", archive length, "~",
//   ZIP archive
//
// The plain marker texts are never spelled out in sources that end up in the stub; they are decoded
// from their stored forms (core/markers.h) when needed.
#ifndef QUARIX_CORE_LAYOUT_H_
#define QUARIX_CORE_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/install_state.h"

namespace quarix {

// Header fields are separated by this byte; the header ends at kHeaderEnd.
inline constexpr char kFieldSeparator = '-';
inline constexpr char kHeaderEnd = '~';
// Index of the first package name among the header fields.
inline constexpr int kFirstPackageNameField = 14;
// Package segments after the marker are read from this many bytes (entry count and length).
inline constexpr size_t kSegmentHeadBytes = 100;

// The decoded header marker text.
std::string HeaderMarker();
// The decoded archive marker followed by the package index in decimal.
std::string ArchiveMarker(int index);

// The header text for header (fields 0..13 and packageCount names, each joined with "-", closed
// with "~"). The fields must not contain "-" or "~" (the packer refuses them first).
std::string FormatInstallerHeader(const InstallerHeader& header);

// The bytes that precede package `index`'s ZIP archive: marker, index, entry count, "-", length,
// "~".
std::string FormatSegmentHead(int index, uint32_t entryCount, uint64_t archiveLength);

// What follows a package's marker text: entry count "-" archive length "~".
struct SegmentHead {
  uint32_t entryCount = 0;
  uint64_t archiveLength = 0;  // archives may pass 4 GiB
  // Bytes from the end of the marker text through the "~"; 0 when no "~" was among the bytes read,
  // so that the archive is taken to start right after the marker.
  size_t length = 0;
};

// Reads a segment head from the (at most kSegmentHeadBytes) bytes after a marker text. Fields end
// at "-" or "~"; the first is the entry count, the second the archive length, later ones are
// ignored; decimals as the header writes them (core/header.h). A field that no separator ends is
// not read. A negative length reads as 0.
SegmentHead ParseSegmentHead(std::string_view bytes);

}  // namespace quarix

#endif  // QUARIX_CORE_LAYOUT_H_
