#include "core/layout.h"

#include <vector>

#include "core/markers.h"
#include "platform/text.h"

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
  for (int32_t k = 0; k < h.packageCount && k < static_cast<int32_t>(h.packageNames.size()); ++k) {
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

std::string FormatSegmentHead(int index, uint32_t entryCount, uint64_t archiveLength) {
  return ArchiveMarker(index) + std::to_string(entryCount) + kFieldSeparator +
         std::to_string(archiveLength) + kHeaderEnd;
}

SegmentHead ParseSegmentHead(std::string_view bytes) {
  SegmentHead head;
  size_t fieldStart = 0;
  int field = 0;
  for (size_t i = 0; i < bytes.size() && i < kSegmentHeadBytes; ++i) {
    if (bytes[i] != kFieldSeparator && bytes[i] != kHeaderEnd) continue;
    const int64_t value = platform::ParseDecimal(bytes.substr(fieldStart, i - fieldStart));
    // A count outside 32 bits is no archive this installer can hold; it is kept as its low bits,
    // as a 32-bit reader of the text would. A length is a 64-bit file size: archives may pass
    // 4 GiB.
    if (field == 0) head.entryCount = static_cast<uint32_t>(value);
    if (field == 1) head.archiveLength = value < 0 ? 0 : static_cast<uint64_t>(value);
    ++field;
    fieldStart = i + 1;
    if (bytes[i] == kHeaderEnd) {
      head.length = i + 1;
      break;
    }
  }
  return head;
}

}  // namespace quarix
