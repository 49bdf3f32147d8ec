// Public keys of installer makers, as `quarix-pack keygen` writes them (FILE.pub) and as a
// machine's trust list (<boot>:\OS2\INSTALL\QUARIX.KEY) lists them.
//
// A public key line: "ed25519", one blank, the key's 32 bytes as 64 hexadecimal digits, and
// optionally a blank and a comment (the rest of the line, free text):
//
//   ed25519 3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c vorn-release
//
// A trust list holds one such line per trusted key. Blank lines and lines whose first character
// other than a blank is ";" are comments; a line may end in CR LF or LF; blanks around a line do
// not count. Any other line makes the whole list unusable: the installer then installs nothing
// rather than guess which keys the owner meant.
#ifndef QUARIX_CORE_TRUST_LIST_H_
#define QUARIX_CORE_TRUST_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"
#include "platform/errors.h"

namespace quarix {

// The trust list's path on the machine, with the boot drive's letter for its first character.
inline constexpr char kTrustListPath[] = "C:\\OS2\\INSTALL\\QUARIX.KEY";
// A longer trust list is refused as unusable (no machine trusts that many makers).
inline constexpr size_t kMaxTrustListBytes = 1 << 20;

struct PublicKeyLine {
  platform::crypto::Ed25519PublicKey key{};
  std::string comment;
};

// Reads one public key line (without its line end; blanks around it are ignored). False when it is
// not one.
bool ParsePublicKeyLine(std::string_view line, PublicKeyLine* key);
// The line for a key, without line end: "ed25519 HEX" and " comment" when there is one.
std::string FormatPublicKeyLine(const PublicKeyLine& key);

// How a key is named to people: the first 16 bytes of the SHA-256 of its 32 bytes, as 32 lower-case
// hexadecimal digits (the whole key's 64 digits when libcrypto cannot be loaded).
std::string KeyFingerprint(const platform::crypto::Ed25519PublicKey& key);

struct TrustList {
  enum class State {
    kAbsent,      // no such file: nothing is enforced
    kRead,        // read; `keys` may be empty, which enforces nothing either
    kMalformed,   // line `badLine` is neither a comment nor a key
    kUnreadable,  // it exists but cannot be read (a folder, no access, too large): `error`
  };
  State state = State::kAbsent;
  std::vector<PublicKeyLine> keys;
  int badLine = 0;  // from 1
  platform::ApiRet error = platform::NO_ERROR;

  // Whether installers must be signed by one of `keys`.
  bool Enforced() const { return state == State::kRead && !keys.empty(); }
  bool Lists(const platform::crypto::Ed25519PublicKey& key) const;
};

// Reads a trust list's text (kRead or kMalformed).
TrustList ParseTrustList(std::string_view text);

// Reads the trust list at an OS/2 path of the current machine through platform::Os().
TrustList ReadTrustList(const std::string& path);

}  // namespace quarix

#endif  // QUARIX_CORE_TRUST_LIST_H_
