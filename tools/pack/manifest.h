// The packer's manifest: a TOML file that names the header fields, the desktop objects and
// CONFIG.SYS changes as tables of records, and the packages as folders or zip files.
//
//   product, version, caption, install_root   required texts
//   picture_width, picture_height             integers (default 100 and 275)
//   config_lines = ["..."]                    whole CONFIG.SYS lines
//   [[folder]]   title, icon, location, object_id, setup
//   [[program]]  title, exe, icon, location, object_id, setup
//   [[shadow]]   title, target, location, object_id
//   [[object]]   title, class, location, object_id, setup
//   [[set]]      name, value, mode (integer, or a string whose first character is the digit)
//   [[path_add]] name, value
//   [[package]]  name, and folder = "dir" or zip = "file.zip" (relative to the manifest)
//   folder_list, program_list, shadow_list, object_list, set_list, path_list, config_list:
//                raw header lists taken verbatim instead of records (tests)
//
// Missing keys of a record are empty. Nothing the header cannot carry is accepted: a "-" or "~" in
// any field, a "," inside a list item, unknown keys, more than kMaxPackPackages.
#ifndef QUARIX_TOOLS_PACK_MANIFEST_H_
#define QUARIX_TOOLS_PACK_MANIFEST_H_

#include <string>
#include <vector>

#include "core/install_state.h"

namespace quarix {

// Package indexes stay one digit, so that no archive marker is a prefix of another package's marker
// and entry count.
inline constexpr int kMaxPackPackages = 10;

struct PackageSource {
  std::string name;
  std::string folder;  // host path of a folder to zip, or
  std::string zip;     // host path of a zip file taken byte for byte
};

struct Manifest {
  InstallerHeader header;  // packageCount and packageNames filled from the packages
  std::vector<PackageSource> packages;
};

// Reads and checks a manifest file. False with one sentence in *error that names the field or file
// at fault.
bool LoadManifest(const std::string& path, Manifest* manifest, std::string* error);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_MANIFEST_H_
