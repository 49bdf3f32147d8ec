// Loading the installer header that follows the header marker in the installer file.
#ifndef QUARIX_CORE_HEADER_H_
#define QUARIX_CORE_HEADER_H_

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/install_context.h"

namespace quarix {

// The header text from the end of the marker through its "~" is at most this long.
inline constexpr size_t kMaxHeaderBytes = 32384;

// LoadInstallerHeader's result when the header marker is not in the executable.
inline constexpr int kHeaderMarkerMissing = -1;

// Loads ctx's header from its exeFile. Returns 1 when the header was stored, 0 when it is not
// acceptable (no "~" within kMaxHeaderBytes, or a header the installer cannot use; see
// ParseInstallerHeader). When the header marker is absent it shows "Could not find SFX-Installer
// header in executable." and returns kHeaderMarkerMissing: the installer must then end with exit
// code 2.
int LoadInstallerHeader(InstallContext& ctx);

// Reads the header of the installer file `file` into *header without showing anything (the packer's
// reading of an installer). 1 stored, 0 not acceptable, kHeaderMarkerMissing. *markerPosition, when
// given, is set to the header marker's position, or -1.
int ReadInstallerHeader(platform::File& file, InstallerHeader* header,
                        int64_t* markerPosition = nullptr);

// Parses header text (the bytes after the marker). Returns 1 and fills *header when the text has a
// "~", reaches field 13, declares 0..20 packages, names all of them, has an installRoot of at most
// 399 characters and holds no control character (below 0x20, or 0x7F) before its "~"; otherwise 0.
int ParseInstallerHeader(std::string_view text, InstallerHeader* header);

// A numeric header field: leading white space, an optional "+" or "-", then decimal digits up to
// the first non-digit; no digits give 0 (platform::ParseDecimal). Values beyond 32 bits saturate.
int32_t ParseHeaderNumber(std::string_view text);

}  // namespace quarix

#endif  // QUARIX_CORE_HEADER_H_
