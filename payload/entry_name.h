// Entry names of a package archive and the target paths they map to.
#ifndef QUARIX_PAYLOAD_ENTRY_NAME_H_
#define QUARIX_PAYLOAD_ENTRY_NAME_H_

#include <string>
#include <string_view>

namespace quarix {

// Longest entry name and longest target path the engine accepts (a 260-byte buffer with its
// terminator).
inline constexpr size_t kMaxEntryName = 259;

// Maps an entry name to its target path: every "USERDIR" (exact case, anywhere) becomes userPath,
// then every "/" becomes "\". Returns false, leaving *target empty, when the name is refused: entry
// names decide where files go, so a name longer than kMaxEntryName, one with a drive designator or
// a leading separator of its own, a result holding a ".." component, or a result longer than
// kMaxEntryName could reach outside the installation or overrun the name buffer; and a name with
// a control character (a line break, say) could forge records in the install log.
bool MapEntryName(std::string_view name, std::string_view userPath, std::string* target);

// The text after the last "\" or "/" (empty for a directory entry).
std::string_view FilePart(std::string_view path);
// The text before the last separator; empty when there is none.
std::string_view DirectoryPart(std::string_view path);
bool HasDirectoryPart(std::string_view path);

}  // namespace quarix

#endif  // QUARIX_PAYLOAD_ENTRY_NAME_H_
