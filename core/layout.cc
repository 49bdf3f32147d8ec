#include "core/layout.h"

#include <vector>

#include "core/markers.h"

namespace quarix {

std::string HeaderMarker() { return DecodeMarker(kStoredHeaderMarker); }

std::string ArchiveMarker(int index) {
  return DecodeMarker(kStoredArchiveMarker) + std::to_string(index);
}

std::string FormatInstallerHeader(const InstallerHeader& h) {
  std::vector<std::string> fields = {h.productName,
                                     h.version,
                                     h.caption,
                                     h.installRoot,
                                     h.folderList,
                                     h.programList,
                                     h.shadowList,
                                     h.objectList,
                                     h.setVariableList,
                                     h.pathAdditionList,
                                     h.configLineList,
                                     std::to_string(h.pictureWidth),
                                     std::to_string(h.pictureHeight),
                                     std::to_string(h.packageCount)};
  for (int32_t k = 0;
       k < h.packageCount && k < static_cast<int32_t>(h.packageNames.size());
       ++k) {
    fields.push_back(h.packageNames[static_cast<size_t>(k)]);
  }
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += kFieldSeparator;
    text += fields[i];
  }
  text += kHeaderEnd;
  return text;
}

std::string FormatSegmentHead(int index, uint32_t entryCount,
                              uint32_t archiveLength) {
  return ArchiveMarker(index) + std::to_string(entryCount) + kFieldSeparator +
         std::to_string(archiveLength) + kHeaderEnd;
}

}  // namespace quarix
