/*
 * Reads and writes public key lines and loads a machine's trust list from them.
 * FormatPublicKeyLine writes the form that ParsePublicKeyLine reads. ParseTrustList applies
 * ParsePublicKeyLine to every line that is neither blank nor a comment, and gives up the whole
 * list at the first line that fails. ReadTrustList reads the file into memory under a size limit
 * before parsing. KeyFingerprint and TrustList::Lists serve callers that compare a signer's key
 * with the list.
 */
#include "core/trust_list.h"

#include <algorithm>
#include <cstdio>

#include "platform/env.h"
#include "platform/text.h"

namespace quarix {
namespace {

constexpr std::string_view kKeyKind = "ed25519";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A trailing CR is stripped along with blanks, so CR LF lines need no separate step.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ParsePublicKeyLine(std::string_view line, PublicKeyLine* key) {
  line = Trim(line);
  if (line.substr(0, kKeyKind.size()) != kKeyKind) return false;
  line.remove_prefix(kKeyKind.size());
  // At least one blank must follow the kind, so "ed25519" run straight into the digits is refused.
  // More blanks are allowed, since the rest is trimmed.
  if (line.empty() || !IsBlank(line.front())) return false;
  line = Trim(line);
  // A 32-byte key takes 64 digits. A character right after them must be a blank, so a 65-digit key
  // is refused rather than split into key and comment.
  const size_t digits = 2 * key->key.size();
  if (line.size() > digits && !IsBlank(line[digits])) return false;
  // The key is built in a local copy and moved into *key only on success, so a rejected line
  // leaves *key as it was.
  PublicKeyLine parsed;
  if (!platform::ParseHex(line.substr(0, digits), parsed.key.data(), parsed.key.size())) {
    return false;
  }
  parsed.comment = Trim(line.substr(std::min(digits, line.size())));
  *key = std::move(parsed);
  return true;
}

std::string FormatPublicKeyLine(const PublicKeyLine& key) {
  std::string line =
      std::string(kKeyKind) + " " + platform::HexText(key.key.data(), key.key.size());
  if (!key.comment.empty()) line += " " + key.comment;
  return line;
}

std::string KeyFingerprint(const platform::crypto::Ed25519PublicKey& key) {
  platform::crypto::Sha256Digest digest;
  // If SHA-256 cannot be computed, the whole key's hex is used, so the name is 64 digits instead
  // of 32.
  if (!platform::crypto::Sha256(key.data(), key.size(), &digest)) {
    return platform::HexText(key.data(), key.size());
  }
  return platform::HexText(digest.data(), 16);
}

bool TrustList::Lists(const platform::crypto::Ed25519PublicKey& key) const {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const PublicKeyLine& listed) { return listed.key == key; });
}

TrustList ParseTrustList(std::string_view text) {
  TrustList list;
  list.state = TrustList::State::kRead;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line.front() == ';') continue;
    PublicKeyLine key;
    if (!ParsePublicKeyLine(line, &key)) {
      list.state = TrustList::State::kMalformed;
      list.badLine = number;
      // badLine counts from 1 over every line, comments included. The keys read before it are
      // dropped, so a malformed list names no key.
      list.keys.clear();
      return list;
    }
    list.keys.push_back(std::move(key));
  }
  return list;
}

TrustList ReadTrustList(const std::string& path) {
  TrustList list;
  platform::File file;
  const platform::ApiRet rc = platform::Os().OpenFile(path, "rb", &file);
  // A missing file or folder gives kAbsent, not an error. Every later outcome is kUnreadable
  // unless parsing replaces it.
  if (rc == platform::ERROR_FILE_NOT_FOUND || rc == platform::ERROR_PATH_NOT_FOUND) return list;
  list.state = TrustList::State::kUnreadable;
  if (rc != platform::NO_ERROR) {
    list.error = rc;
    return list;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    size_t got = 0;
    const platform::ApiRet read = file.Read(buffer, sizeof buffer, &got);
    text.append(buffer, got);
    // Bytes are appended before this check, so a list over 1 MiB is refused even if its last read
    // also failed. Any other read error gives ERROR_READ_FAULT in place of the platform's code.
    if (text.size() > kMaxTrustListBytes) {
      list.error = platform::ERROR_BUFFER_OVERFLOW;
      return list;
    }
    if (read != platform::NO_ERROR) {
      list.error = platform::ERROR_READ_FAULT;
      return list;
    }
    // A short read ends the file. A file of exactly 4096 bytes takes a second read that returns 0
    // bytes.
    if (got < sizeof buffer) break;
  }
  return ParseTrustList(text);
}

}  // namespace quarix
