#include "core/markers.h"

#include <cstring>

#include "core/install_state.h"

namespace quarix {

namespace {
constexpr size_t kWindow = 512;
constexpr size_t kStep = 256;
}  // namespace

// A 512-byte window slides over the file in 256-byte steps, so successive
// windows overlap by 256 bytes and every occurrence of a text of at most 256
// bytes lies wholly inside one. Positions are tested in increasing file order,
// so the first occurrence wins.
int64_t FindMarker(std::string_view text) {
  FILE* file = State().exeFile;
  const size_t length = text.size();
  if (file == nullptr || length == 0 || length > kStep) return -1;
  if (fseeko(file, 0, SEEK_SET) != 0) return -1;

  unsigned char window[kWindow];
  size_t valid =
      std::fread(window, 1, kWindow, file);  // bytes of the file in the window
  int64_t base = 0;
  for (;;) {
    // Positions 0 .. 511 - L; the last one (512 - L) is tested as 256 - L in
    // the next window. Only bytes that were read take part.
    for (size_t pos = 0; pos + length < kWindow && pos + length <= valid;
         ++pos) {
      if (std::memcmp(window + pos, text.data(), length) == 0) {
        return base + static_cast<int64_t>(pos);
      }
    }
    if (std::feof(file) || std::ferror(file)) return -1;
    std::memmove(window, window + kStep, kStep);
    valid = valid > kStep ? valid - kStep : 0;
    valid += std::fread(window + kStep, 1, kStep, file);
    base += kStep;
  }
}

}  // namespace quarix
