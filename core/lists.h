// The installer header's lists: comma-separated items grouped into records of a fixed item count (a
// record ends at the comma that follows its last item; the list's last record has no comma after
// it). Nothing is quoted, so an item cannot hold a comma.
#ifndef QUARIX_CORE_LISTS_H_
#define QUARIX_CORE_LISTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

// Each list is split in a working copy of 5,000 bytes: at most this many characters.
inline constexpr size_t kListCopyChars = 4999;

// The complete records of `list`, fieldCount items each. *rest receives the items of the text after
// the last complete record: fewer than fieldCount (or exactly fieldCount when that text is one item
// short of a comma-terminated record), and empty when that text is empty.
std::vector<std::vector<std::string>> SplitListRecords(std::string_view list, size_t fieldCount,
                                                       std::vector<std::string>* rest);

}  // namespace quarix

#endif  // QUARIX_CORE_LISTS_H_
