// Writing an installer: the stub, the header marker and text, then every package's segment.
#ifndef QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_
#define QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_

#include <string>

#include "tools/pack/manifest.h"

namespace quarix {

// Builds `output` from the stub file and the manifest. The file appears complete or not at all
// (written beside it, then renamed) and is executable. False with a message.
bool BuildInstallerFile(const Manifest& manifest, const std::string& stubPath,
                        const std::string& output, std::string* error);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_BUILD_INSTALLER_H_
