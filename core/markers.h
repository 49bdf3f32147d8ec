// The markers that delimit the payload in the installer file, kept only in an encoded form so that
// the program's own image never contains a plain marker.
#ifndef QUARIX_CORE_MARKERS_H_
#define QUARIX_CORE_MARKERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/install_state.h"

namespace quarix {

// Stored (encoded) forms of "QUARIX-HEADER", "QUARIX-ZIP" and "QUARIX-SEAL" (the integrity
// record's, core/layout.h), produced at build time.
extern const char kStoredHeaderMarker[];
extern const char kStoredArchiveMarker[];
extern const char kStoredSealMarker[];

// Decodes a stored form: each pair of letters A..P gives one byte (high nibble first).
std::string DecodeMarker(std::string_view stored);
// The inverse, used by the build and the packer.
std::string EncodeMarker(std::string_view text);

// File position (from 0) of the first occurrence of text (at most 256 bytes) in `file` at or after
// position `from`, or -1. Only bytes of the file take part in a match. Moves the file's position.
int64_t FindMarkerIn(platform::File& file, std::string_view text, int64_t from = 0);

// The first occurrence of text in the installer's own executable (state.exeFile), or -1.
int64_t FindMarker(InstallState& state, std::string_view text);

}  // namespace quarix

#endif  // QUARIX_CORE_MARKERS_H_
