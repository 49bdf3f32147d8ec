// Writing an installer: the stub, the header marker and text, the integrity record, every package's
// segment and the closing seal marker (core/layout.h).
#ifndef QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_
#define QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_

#include <string>

#include "tools/pack/manifest.h"

namespace quarix {

// Builds `output` from the stub file and the manifest. The integrity record is a "crc64" one, or,
// with a private key file (tools/pack/signing_keys.h) in signingKeyPath, a "sha256pieces" one
// signed with that key. The file appears complete or not at all (written beside it, then renamed)
// and is executable. False with a message.
bool BuildInstallerFile(const Manifest& manifest, const std::string& stubPath,
                        const std::string& output, const std::string& signingKeyPath,
                        std::string* error);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_
