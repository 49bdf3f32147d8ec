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

// The result of reading or parsing an installer header.
enum class [[nodiscard]] HeaderResult{
    kMissing = -1,  // the header marker is not in the file
    kDamaged = 0,   // the header is not acceptable: nothing was stored
    kLoaded = 1,    // the header was stored
};

// Loads ctx's header from its exeFile. kLoaded when the header was stored, kDamaged when it is not
// acceptable (no "~" within kMaxHeaderBytes, or a header the installer cannot use; see
// ParseInstallerHeader). When the header marker is absent it shows "Could not find SFX-Installer
// header in executable." and returns kMissing: the installer must then end with exit code 2.
HeaderResult LoadInstallerHeader(InstallContext& ctx);

// Reads the header of the installer file `file` into *header without showing anything (the packer's
// reading of an installer): kLoaded, kDamaged or kMissing. *markerPosition, when given, is set to
// the header marker's position, or -1.
HeaderResult ReadInstallerHeader(platform::File& file, InstallerHeader* header,
                                 int64_t* markerPosition = nullptr);

// Parses header text (the bytes after the marker). Returns kLoaded and fills *header when the text
// has a "~", reaches field 13, declares 0..20 packages, names all of them, has an installRoot of at
// most 399 characters and holds no control character (below 0x20, or 0x7F) before its "~";
// otherwise kDamaged.
HeaderResult ParseInstallerHeader(std::string_view text, InstallerHeader* header);

// A numeric header field: leading white space, an optional "+" or "-", then decimal digits up to
// the first non-digit; no digits give 0 (platform::ParseDecimal). Values beyond 32 bits saturate.
int32_t ParseHeaderNumber(std::string_view text);

}  // namespace quarix

#endif  // QUARIX_CORE_HEADER_H_
