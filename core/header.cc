#include "core/header.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/layout.h"
#include "core/markers.h"
#include "core/messages.h"
#include "platform/text.h"

namespace quarix {

int32_t ParseHeaderNumber(std::string_view text) {
  const int64_t value = platform::ParseDecimal(text);
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

HeaderResult ParseInstallerHeader(std::string_view text, InstallerHeader* header) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  bool ended = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kFieldSeparator || text[i] == kHeaderEnd) {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
      if (text[i] == kHeaderEnd) {
        ended = true;
        break;
      }
    }
  }
  if (!ended) return HeaderResult::kDamaged;
  // The fields reach the install log, the console and the CONFIG.SYS editor as they stand: a line
  // break in the product name would forge records in the log, so no field may hold a control
  // character (the packer refuses them too).
  for (std::string_view field : fields) {
    for (char c : field) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return HeaderResult::kDamaged;
    }
  }
  // The consumers need every field through the package count and one name per package, and the
  // package tables have room for kMaxPackages.
  if (fields.size() < static_cast<size_t>(kFirstPackageNameField)) return HeaderResult::kDamaged;
  InstallerHeader h;
  h.productName = fields[0];
  h.version = fields[1];
  h.caption = fields[2];
  h.installRoot = fields[3];
  h.folderList = fields[4];
  h.programList = fields[5];
  h.shadowList = fields[6];
  h.objectList = fields[7];
  h.setVariableList = fields[8];
  h.pathAdditionList = fields[9];
  h.configLineList = fields[10];
  h.pictureWidth = ParseHeaderNumber(fields[11]);
  h.pictureHeight = ParseHeaderNumber(fields[12]);
  h.packageCount = ParseHeaderNumber(fields[13]);
  if (h.packageCount < 0 || h.packageCount > kMaxPackages) return HeaderResult::kDamaged;
  if (h.installRoot.size() > kMaxPath) return HeaderResult::kDamaged;
  const size_t names = fields.size() - kFirstPackageNameField;
  if (names < static_cast<size_t>(h.packageCount)) return HeaderResult::kDamaged;
  // Name fields beyond packageCount are not stored: no consumer reads them.
  for (int32_t k = 0; k < h.packageCount; ++k) {
    h.packageNames.emplace_back(fields[kFirstPackageNameField + static_cast<size_t>(k)]);
  }
  h.loaded = true;
  *header = std::move(h);
  return HeaderResult::kLoaded;
}

HeaderResult ReadInstallerHeader(platform::File& file, InstallerHeader* header,
                                 int64_t* markerPosition) {
  const std::string marker = HeaderMarker();
  const int64_t pos = FindMarkerIn(file, marker);
  if (markerPosition != nullptr) *markerPosition = pos;
  if (pos < 0) return HeaderResult::kMissing;
  std::vector<char> buffer(kMaxHeaderBytes);
  size_t got = 0;
  if (file.Seek(static_cast<uint64_t>(pos) + marker.size()) == platform::NO_ERROR) {
    // A read that fails keeps what came before it, as a header cut short.
    (void)file.Read(buffer.data(), buffer.size(), &got);
  }
  return ParseInstallerHeader(std::string_view(buffer.data(), got), header);
}

HeaderResult LoadInstallerHeader(InstallContext& ctx) {
  InstallState& state = ctx.state;
  const HeaderResult result = ReadInstallerHeader(state.exeFile, &state.header);
  if (result == HeaderResult::kMissing) {
    ShowMessage(ctx, "Could not find SFX-Installer header in executable.");
  }
  return result;
}

}  // namespace quarix
