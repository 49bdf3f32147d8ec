/*
 * Creates and reads the Ed25519 key files of the pack tool. GenerateKeyPair draws a random seed,
 * derives its public key through the platform crypto layer, and writes the private line and then
 * the ".pub" line, each through WriteNewFile, which refuses a name that already exists. If the
 * second write fails, the first file is unlinked. ReadPrivateKey and ReadPublicKeyFile both load
 * the whole file with ReadText: the private key is taken from the first line only, and the public
 * file is parsed as a trust list whose first key is taken.
 */
#include "tools/pack/signing_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/text.h"

namespace quarix {
namespace {

constexpr std::string_view kPrivateKind = "ed25519-private";

// Creates `path` (it must not exist) with `mode` and writes text to it. False with a message; a
// file it created is removed again.
bool WriteNewFile(const std::string& path, mode_t mode, const std::string& text,
                  std::string* error) {
  // O_CREAT with O_EXCL fails with EEXIST when anything already has this name, so an existing key
  // is refused here rather than truncated.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = errno == EEXIST ? path + " exists already; a key is never replaced"
                             : "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // The mode asked for, whatever the umask took away: never more.
  bool ok = fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; a write of zero bytes counts as failure, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // fsync and close both run even after a failed write, so the descriptor is always closed; the
  // message's errno comes from the last call that failed.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    // The file was created by this call (O_EXCL), so only what this call made is removed.
    unlink(path.c_str());
  }
  return ok;
}

bool ReadText(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

std::string_view FirstLine(std::string_view text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // A trailing CR is dropped so that files with CRLF endings read the same; with no '\n' at all,
  // the whole text is the line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool GenerateKeyPair(const std::string& path, PublicKeyLine* publicKey, std::string* error) {
  const std::string pubPath = path + ".pub";
  std::error_code ec;
  // Checked before any file is written, so a pub name that is taken fails without leaving a
  // private key behind; if exists itself fails, it returns false and O_EXCL still guards the
  // write.
  if (std::filesystem::exists(pubPath, ec)) {
    *error = pubPath + " exists already; a key is never replaced";
    return false;
  }
  platform::crypto::Ed25519Seed seed;
  PublicKeyLine pub;
  if (!platform::crypto::RandomBytes(seed.data(), seed.size()) ||
      !platform::crypto::Ed25519PublicKeyOf(seed, &pub.key)) {
    *error =
        "cannot make a key: " + (platform::crypto::Available() ? std::string("libcrypto failed")
                                                               : platform::crypto::LoadError());
    return false;
  }
  // The comment is the private key's file name without folders, e.g. "keys/vorn" gives "vorn".
  pub.comment = std::filesystem::path(path).filename().string();
  const std::string privateText =
      std::string(kPrivateKind) + " " + platform::HexText(seed.data(), seed.size()) + "\n";
  if (!WriteNewFile(path, 0600, privateText, error)) return false;
  if (!WriteNewFile(pubPath, 0644, FormatPublicKeyLine(pub) + "\n", error)) {
    // The private key file was already written, so it is removed again and neither file remains.
    unlink(path.c_str());
    return false;
  }
  *publicKey = pub;
  return true;
}

bool ReadPrivateKey(const std::string& path, platform::crypto::Ed25519Seed* seed,
                    std::string* error) {
  std::string text;
  if (!ReadText(path, &text, error)) return false;
  std::string_view line = FirstLine(text);
  // The first 16 characters must be "ed25519-private " (15 letters plus the space), and the rest
  // must parse as hex into the seed.
  if (line.substr(0, kPrivateKind.size() + 1) != std::string(kPrivateKind) + " " ||
      !platform::ParseHex(line.substr(kPrivateKind.size() + 1), seed->data(), seed->size())) {
    *error = path + " is not a private key made by quarix-pack keygen";
    return false;
  }
  return true;
}

bool ReadPublicKeyFile(const std::string& path, PublicKeyLine* key, std::string* error) {
  std::string text;
  if (!ReadText(path, &text, error)) return false;
  const TrustList list = ParseTrustList(text);
  if (list.state != TrustList::State::kRead || list.keys.empty()) {
    *error = path + " is not a public key file (a line \"ed25519 HEX [comment]\")";
    return false;
  }
  *key = list.keys.front();
  return true;
}

}  // namespace quarix
