#include "payload/entry_name.h"

namespace quarix {

namespace {

constexpr std::string_view kUserDirWord = "USERDIR";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasParentComponent(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (path.substr(start, i - start) == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

bool MapEntryName(std::string_view name, std::string_view userPath, std::string* target) {
  target->clear();
  if (name.size() > kMaxEntryName) return false;
  // Checked on the stored name: after mapping, names under USERDIR legitimately begin with the user
  // directory's drive.
  if (name.find(':') != std::string_view::npos) return false;
  // A line break or another control character could forge records in the install log, and no
  // file name needs one.
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  if (!name.empty() && IsSeparator(name[0])) return false;

  std::string mapped;
  mapped.reserve(name.size() + userPath.size());
  for (size_t i = 0; i < name.size();) {
    if (name.substr(i, kUserDirWord.size()) == kUserDirWord) {
      mapped.append(userPath);
      i += kUserDirWord.size();
    } else {
      mapped.push_back(name[i]);
      ++i;
    }
  }
  for (char& c : mapped) {
    if (c == '/') c = '\\';
  }
  if (mapped.size() > kMaxEntryName || HasParentComponent(mapped)) return false;
  *target = std::move(mapped);
  return true;
}

std::string_view FilePart(std::string_view path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view DirectoryPart(std::string_view path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

bool HasDirectoryPart(std::string_view path) {
  return path.find_last_of("\\/") != std::string_view::npos;
}

}  // namespace quarix
