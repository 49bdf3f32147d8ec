#include "core/markers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/install_state.h"

namespace quarix {

namespace {
constexpr size_t kMaxText = 256;
constexpr size_t kBlock = 64 * 1024;
// Candidates rejected in one block before the search switches to memmem.
constexpr int kMaxMisses = 64;

// First occurrence of text in [data, data + size), or nullptr. The texts searched begin with a byte
// that is rare in a program image, so candidates are found with memchr on that byte; a block where
// it turns out to be common is finished with memmem, which does not degrade with repeated bytes.
const char* Search(const char* data, size_t size, std::string_view text) {
  if (size < text.size()) return nullptr;
  const char* p = data;
  const char* last = data + (size - text.size());  // last possible start
  for (int misses = 0; misses < kMaxMisses; ++misses) {
    p = static_cast<const char*>(std::memchr(p, text[0], last - p + 1));
    if (p == nullptr) return nullptr;
    if (std::memcmp(p, text.data(), text.size()) == 0) return p;
    if (p == last) return nullptr;
    ++p;
  }
  return static_cast<const char*>(memmem(p, data + size - p, text.data(), text.size()));
}
}  // namespace

// The file is read in blocks; the last length-1 bytes of one block stay in front of the next, so an
// occurrence that straddles two blocks is seen whole and every position is tested exactly once, in
// increasing file order: the first occurrence wins. Only bytes that were read take part, so a text
// cut by the end of the file (or by a read error) is not found.
int64_t FindMarkerIn(platform::File& file, std::string_view text, int64_t from) {
  const size_t length = text.size();
  if (!file || length == 0 || length > kMaxText || from < 0) return -1;
  if (file.Seek(static_cast<uint64_t>(from)) != platform::NO_ERROR) return -1;

  std::vector<char> buffer(kMaxText - 1 + kBlock);
  size_t kept = 0;      // bytes carried over from the previous block
  int64_t base = from;  // file position of buffer[0]
  for (;;) {
    size_t got = 0;
    const platform::ApiRet rc = file.Read(buffer.data() + kept, kBlock, &got);
    const size_t valid = kept + got;
    if (const char* hit = Search(buffer.data(), valid, text)) {
      return base + (hit - buffer.data());
    }
    if (rc != platform::NO_ERROR || got < kBlock) return -1;  // a read error or the end of file
    // Positions before valid-length+1 have been tested; keep the rest.
    const size_t keep = std::min(valid, length - 1);
    std::memmove(buffer.data(), buffer.data() + valid - keep, keep);
    base += static_cast<int64_t>(valid - keep);
    kept = keep;
  }
}

int64_t FindMarker(InstallState& state, std::string_view text) {
  return FindMarkerIn(state.exeFile, text);
}

}  // namespace quarix
