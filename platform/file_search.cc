/*
 * Lists the entries of one folder that match an OS/2 wildcard and an attribute filter.
 * SearchFolder resolves the folder part through the path layer, then checks each host entry's name
 * with MatchesPattern and its attributes with Passes; '.' and '..' are built from stat rather than
 * taken from readdir.
 */
#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

bool Match(const char* p, const char* n) {
  // Iterative glob with one back-tracking point for the last "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  // On a mismatch after a '*', the star takes one more name character and matching restarts: for
  // "*.TXT" against "a.b.txt" the star ends up covering "a.b".
  while (*n != '\0') {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p != '\0' && (*p == '?' || ToUpperAscii(*p) == ToUpperAscii(*n))) {
      ++p;
      ++n;
    } else if (star != nullptr) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

uint32_t AttributesOf(const struct stat& st) {
  uint32_t attributes = FILE_NORMAL;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_DIRECTORY;
  // Read-only comes from the owner's write bit; hidden and system are never set here.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_READONLY;
  return attributes;
}

bool Passes(uint32_t entry, uint32_t wanted) {
  constexpr uint32_t kSpecial = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  // The byte above the lowest, within the mask, lists attributes an entry must have; a hidden,
  // system or folder entry is otherwise dropped unless wanted or must names it.
  const uint32_t must = (wanted >> 8) & 0x37;
  if ((entry & must) != must) return false;
  return (entry & kSpecial & ~(wanted | must)) == 0;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (Match(pattern.c_str(), name.c_str())) return true;
  // A pattern ending in ".*" also matches a name without a dot, tested with a dot appended:
  // "README" is tried as "README." against "*.*".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return Match(pattern.c_str(), (name + ".").c_str());
  }
  return false;
}

ApiRet SearchFolder(const std::string& pattern, uint32_t attributes,
                    std::vector<FindResult>* results) {
  results->clear();
  size_t cut = pattern.find_last_of("\\/");
  std::string folder, name;
  if (cut != std::string::npos) {
    folder = pattern.substr(0, cut + 1);
    name = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    folder = pattern.substr(0, 2);
    name = pattern.substr(2);
  } else {
    name = pattern;
  }
  if (name.empty()) return NO_ERROR;
  std::string host, full;
  ApiRet rc = ResolvePath(folder, &host);
  if (rc == NO_ERROR) rc = FullOs2Path(folder, &full);
  // Only the folder part was resolved, so a missing one is reported as ERROR_PATH_NOT_FOUND.
  if (rc != NO_ERROR) return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) return ERROR_PATH_NOT_FOUND;
  struct stat st;
  if (full.size() > 3 && stat(host.c_str(), &st) == 0) {
    // The folder itself and its parent, as a non-root folder lists them.
    std::string parentHost;
    // Starts as the folder's own stat, whose attributes stand in when '..' cannot be resolved or
    // stat'd.
    struct stat parent = st;
    if (ResolvePath(full + "\\..", &parentHost) == NO_ERROR) stat(parentHost.c_str(), &parent);
    for (auto [dot, info] : {std::pair<const char*, struct stat*>{".", &st}, {"..", &parent}}) {
      uint32_t a = AttributesOf(*info);
      if (MatchesPattern(name, dot) && Passes(a, attributes)) {
        results->push_back({dot, a, 0, info->st_mtime});
      }
    }
  }
  while (struct dirent* entry = readdir(dir)) {
    std::string stored = entry->d_name;
    if (stored == "." || stored == ".." || !MatchesPattern(name, stored)) continue;
    std::string path = host + "/" + stored;
    // lstat, so that a link is seen as a link; the stat below then replaces st with its target's
    // details.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // A link is listed only when it stays within the machine and leads somewhere.
      std::string checked;
      if (ResolvePath(full + (full.size() > 3 ? "\\" : "") + stored, &checked) != NO_ERROR ||
          stat(path.c_str(), &st) != 0) {
        continue;
      }
    }
    uint32_t a = AttributesOf(st);
    if (!Passes(a, attributes)) continue;
    results->push_back(
        {stored, a, S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size), st.st_mtime});
  }
  closedir(dir);
  return NO_ERROR;
}

}  // namespace platform
