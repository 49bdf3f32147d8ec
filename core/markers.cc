#include "core/markers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/install_state.h"

namespace quarix {

namespace {
constexpr size_t kMaxText = 256;
constexpr size_t kBlock = 64 * 1024;
}  // namespace

// The file is read in blocks; the last length-1 bytes of one block stay in
// front of the next, so an occurrence that straddles two blocks is seen whole
// and every position is tested exactly once, in increasing file order: the
// first occurrence wins. Only bytes that were read take part, so a text cut by
// the end of the file (or by a read error) is not found.
int64_t FindMarker(std::string_view text) {
  FILE* file = State().exeFile;
  const size_t length = text.size();
  if (file == nullptr || length == 0 || length > kMaxText) return -1;
  if (fseeko(file, 0, SEEK_SET) != 0) return -1;

  std::vector<char> buffer(kMaxText - 1 + kBlock);
  size_t kept = 0;   // bytes carried over from the previous block
  int64_t base = 0;  // file position of buffer[0]
  for (;;) {
    const size_t got = std::fread(buffer.data() + kept, 1, kBlock, file);
    const size_t valid = kept + got;
    if (valid >= length) {
      const void* hit = memmem(buffer.data(), valid, text.data(), length);
      if (hit != nullptr) {
        return base + (static_cast<const char*>(hit) - buffer.data());
      }
    }
    if (got < kBlock) return -1;  // end of file or read error
    // Positions before valid-length+1 have been tested; keep the rest.
    const size_t keep = std::min(valid, length - 1);
    std::memmove(buffer.data(), buffer.data() + valid - keep, keep);
    base += static_cast<int64_t>(valid - keep);
    kept = keep;
  }
}

}  // namespace quarix
