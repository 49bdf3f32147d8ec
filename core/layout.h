// Layout of the payload appended to the installer stub, shared by the stub and
// the packer:
//
//   stub image | header marker | header text "f0-f1-...-f13-name0-...~"
//   | per package i: archive marker, i, entry count, "-", archive length, "~",
//   ZIP archive
//
// The plain marker texts are never spelled out in sources that end up in the
// stub; they are decoded from their stored forms (core/markers.h) when needed.
#ifndef QUARIX_CORE_LAYOUT_H_
#define QUARIX_CORE_LAYOUT_H_

#include <cstdint>
#include <string>

#include "core/install_state.h"

namespace quarix {

// Header fields are separated by this byte; the header ends at kHeaderEnd.
inline constexpr char kFieldSeparator = '-';
inline constexpr char kHeaderEnd = '~';
// Index of the first package name among the header fields.
inline constexpr int kFirstPackageNameField = 14;
// Package segments after the marker are read from this many bytes (entry count
// and length).
inline constexpr size_t kSegmentHeadBytes = 100;

// The decoded header marker text.
std::string HeaderMarker();
// The decoded archive marker followed by the package index in decimal.
std::string ArchiveMarker(int index);

// The header text for header (fields 0..13 and packageCount names, each joined
// with "-", closed with "~"). The fields must not contain "-" or "~" (the
// packer refuses them first).
std::string FormatInstallerHeader(const InstallerHeader& header);

// The bytes that precede package `index`'s ZIP archive: marker, index, entry
// count, "-", length, "~".
std::string FormatSegmentHead(int index, uint32_t entryCount,
                              uint32_t archiveLength);

}  // namespace quarix

#endif  // QUARIX_CORE_LAYOUT_H_
