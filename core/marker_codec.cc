// The marker encoding: every byte as two letters "A".."P", high four bits first. The stub keeps its
// markers only in this form so that a search of its own image never meets them.
#include "core/markers.h"

namespace quarix {

std::string DecodeMarker(std::string_view stored) {
  std::string text;
  text.reserve(stored.size() / 2);
  // An incomplete last pair is dropped.
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    int high = stored[i] - 'A';
    int low = stored[i + 1] - 'A';
    text.push_back(static_cast<char>(((high & 0x0F) << 4) | (low & 0x0F)));
  }
  return text;
}

std::string EncodeMarker(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() * 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    stored.push_back(static_cast<char>('A' + (byte >> 4)));
    stored.push_back(static_cast<char>('A' + (byte & 0x0F)));
  }
  return stored;
}

}  // namespace quarix
