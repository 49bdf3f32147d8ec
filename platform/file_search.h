// Directory search of the real file service: the names of one folder that match a pattern. Internal
// to the platform layer.
#ifndef QUARIX_PLATFORM_FILE_SEARCH_H_
#define QUARIX_PLATFORM_FILE_SEARCH_H_

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform {

// "*" and "?" matching of one name, letters compared without regard to case. A pattern ending in
// ".*" also matches a name without a dot, as "*.*" matches every name.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// Every entry of the pattern's folder whose name matches its last component and whose attributes
// pass `attributes` (DosFindFirst rules: hidden, system and directory entries only when asked for;
// the MUST_HAVE_ bits required). "." and ".." come first for a folder that is not a drive root.
// NO_ERROR with an empty list when nothing matches; ERROR_PATH_NOT_FOUND when the folder does not
// exist.
ApiRet SearchFolder(const std::string& pattern, uint32_t attributes,
                    std::vector<FindResult>* results);

}  // namespace platform

#endif  // QUARIX_PLATFORM_FILE_SEARCH_H_
