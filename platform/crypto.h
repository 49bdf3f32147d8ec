// SHA-256 and Ed25519 from the system's libcrypto (OpenSSL 3, Debian's libssl3), loaded on first
// use rather than linked: mapping and relocating the library costs every start of the installer
// about a millisecond, and an installer needs it only for a signed payload or a machine that keeps
// a trust list. The library is loaded once per process; every function is safe from several
// threads.
//
// QUARIX_LIBCRYPTO=FILE names another library to load (tests name a missing one).
#ifndef QUARIX_PLATFORM_CRYPTO_H_
#define QUARIX_PLATFORM_CRYPTO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::crypto {

using Sha256Digest = std::array<uint8_t, 32>;
using Ed25519PublicKey = std::array<uint8_t, 32>;
// The 32 random bytes an Ed25519 private key is made from (RFC 8032's private key).
using Ed25519Seed = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

// True when the library and every function used here could be loaded. When it is false,
// LoadError() says why.
bool Available();
std::string LoadError();

// SHA-256 of size bytes at data into *out. False only when the library is unavailable or fails.
[[nodiscard]] bool Sha256(const void* data, size_t size, Sha256Digest* out);

// SHA-256 of bytes given in parts: Start, any number of Add, Finish; then Start again for the next
// digest. One object per thread. Every call is false when the library is unavailable or fails.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  [[nodiscard]] bool Start();
  [[nodiscard]] bool Add(const void* data, size_t size);
  [[nodiscard]] bool Finish(Sha256Digest* out);

 private:
  void* context_ = nullptr;  // the library's EVP_MD_CTX
};

enum class [[nodiscard]] SignatureCheck{
    kHolds,      // the signature is the key's signature of the message
    kFails,      // it is not (also: a key that is no valid point)
    kNoLibrary,  // the library is unavailable: nothing could be checked
};
SignatureCheck Ed25519Verify(const Ed25519PublicKey& key, std::string_view message,
                             const Ed25519Signature& signature);

// The public key of a private key. False when the library is unavailable or fails.
[[nodiscard]] bool Ed25519PublicKeyOf(const Ed25519Seed& seed, Ed25519PublicKey* key);
// Signs message with the private key. False when the library is unavailable or fails.
[[nodiscard]] bool Ed25519Sign(const Ed25519Seed& seed, std::string_view message,
                               Ed25519Signature* signature);

// Fills size bytes from the library's random generator (seeded by the system). False when the
// library is unavailable or its generator fails.
[[nodiscard]] bool RandomBytes(void* data, size_t size);

}  // namespace platform::crypto

#endif  // QUARIX_PLATFORM_CRYPTO_H_
