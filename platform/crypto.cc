/*
 * Opens libcrypto with dlopen on the first call that needs it, binds each function used here into
 * one Library record and initialises the library. Load keeps that record in a function-local
 * static filled under std::call_once, so the outcome, success or the first error met, is fixed for
 * the process. Every public function asks Lib first and returns false or kNoLibrary when loading
 * failed. Ed25519 calls hold their key and context in a KeyAndContext, while Sha256Stream keeps
 * one digest context across Start, Add and Finish.
 */
#include "platform/crypto.h"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>  // types and constants only: the library is loaded on use
#include <openssl/rand.h>

#include <cstdlib>
#include <mutex>

namespace platform::crypto {
namespace {

// The libcrypto functions used here, with the library's own prototypes.
struct Library {
  // Each field stays null until Load binds it; Lib hands the record out only once every field is
  // bound, so callers never test fields one by one.
  decltype(&OPENSSL_init_crypto) init = nullptr;
  decltype(&EVP_Digest) digest = nullptr;
  decltype(&EVP_DigestInit_ex) digestInit = nullptr;
  decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
  decltype(&EVP_DigestFinal_ex) digestFinal = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
  decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
  decltype(&EVP_PKEY_new_raw_public_key) publicKey = nullptr;
  decltype(&EVP_PKEY_new_raw_private_key) privateKey = nullptr;
  decltype(&EVP_PKEY_get_raw_public_key) rawPublicKey = nullptr;
  decltype(&EVP_PKEY_free) keyFree = nullptr;
  decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
  decltype(&EVP_DigestVerify) verify = nullptr;
  decltype(&EVP_DigestSignInit) signInit = nullptr;
  decltype(&EVP_DigestSign) sign = nullptr;
  decltype(&RAND_bytes) randomBytes = nullptr;
};

// Looks name up in the opened library and stores it, cast to the field's own type; on a miss it
// writes the name into *error, so Load's chain of || stops at the first missing symbol and the
// error names that one.
template <typename F>
bool Bind(void* handle, const char* name, F* function, std::string* error) {
  *function = reinterpret_cast<F>(dlsym(handle, name));
  if (*function == nullptr) *error = std::string("libcrypto has no ") + name;
  return *function != nullptr;
}

// ok is set only after every symbol is bound and initialisation succeeded; error stays empty on
// success.
struct Loaded {
  Library library;
  bool ok = false;
  std::string error;
};

const Loaded& Load() {
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    // An unset or empty QUARIX_LIBCRYPTO falls back to the OpenSSL 3 soname.
    const char* name = std::getenv("QUARIX_LIBCRYPTO");
    if (name == nullptr || *name == '\0') name = "libcrypto.so.3";
    // RTLD_NOW resolves the library's own symbols now, so a broken library fails here; RTLD_LOCAL
    // keeps its symbols out of the global lookup.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      // dlerror can return null, so a message is then built from the name.
      loaded.error = why ? why : std::string(name) + " cannot be loaded";
      return;
    }
    Library& l = loaded.library;
    std::string& e = loaded.error;
    if (!Bind(handle, "OPENSSL_init_crypto", &l.init, &e) ||
        !Bind(handle, "EVP_Digest", &l.digest, &e) ||
        !Bind(handle, "EVP_DigestInit_ex", &l.digestInit, &e) ||
        !Bind(handle, "EVP_DigestUpdate", &l.digestUpdate, &e) ||
        !Bind(handle, "EVP_DigestFinal_ex", &l.digestFinal, &e) ||
        !Bind(handle, "EVP_sha256", &l.sha256, &e) ||
        !Bind(handle, "EVP_MD_CTX_new", &l.ctxNew, &e) ||
        !Bind(handle, "EVP_MD_CTX_free", &l.ctxFree, &e) ||
        !Bind(handle, "EVP_PKEY_new_raw_public_key", &l.publicKey, &e) ||
        !Bind(handle, "EVP_PKEY_new_raw_private_key", &l.privateKey, &e) ||
        !Bind(handle, "EVP_PKEY_get_raw_public_key", &l.rawPublicKey, &e) ||
        !Bind(handle, "EVP_PKEY_free", &l.keyFree, &e) ||
        !Bind(handle, "EVP_DigestVerifyInit", &l.verifyInit, &e) ||
        !Bind(handle, "EVP_DigestVerify", &l.verify, &e) ||
        !Bind(handle, "EVP_DigestSignInit", &l.signInit, &e) ||
        !Bind(handle, "EVP_DigestSign", &l.sign, &e) ||
        !Bind(handle, "RAND_bytes", &l.randomBytes, &e)) {
      // The pointers already bound are never handed out, because ok stays false and Lib returns
      // null.
      dlclose(handle);
      return;
    }
    // Only the default provider's SHA-256 and Ed25519 are used: the system's OpenSSL
    // configuration, the error texts and the legacy tables of every cipher and digest are left
    // out, which keeps about a megabyte out of the installer's memory.
    const uint64_t lean = OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS |
                          OPENSSL_INIT_NO_ADD_ALL_CIPHERS | OPENSSL_INIT_NO_ADD_ALL_DIGESTS;
    // OPENSSL_init_crypto returns 1 on success; the null second argument passes no settings.
    if (l.init(lean, nullptr) != 1) {
      e = "libcrypto cannot be initialised";
      dlclose(handle);
      return;
    }
    // The handle is never closed: the functions stay in use until the process ends.
    loaded.ok = true;
  });
  return loaded;
}

// Null whenever the load failed; since Load's body runs once, every later call gets the same
// answer.
const Library* Lib() {
  const Loaded& loaded = Load();
  return loaded.ok ? &loaded.library : nullptr;
}

// An EVP_PKEY and an EVP_MD_CTX released on every path.
class KeyAndContext {
 public:
  // The key may arrive null when the library rejects it; the context is created regardless, and
  // ok() needs both, so one test covers either failure.
  KeyAndContext(const Library& l, EVP_PKEY* key) : l_(l), key_(key), ctx_(l.ctxNew()) {}
  ~KeyAndContext() {
    if (ctx_ != nullptr) l_.ctxFree(ctx_);
    if (key_ != nullptr) l_.keyFree(key_);
  }
  KeyAndContext(const KeyAndContext&) = delete;
  KeyAndContext& operator=(const KeyAndContext&) = delete;
  EVP_PKEY* key() const { return key_; }
  EVP_MD_CTX* ctx() const { return ctx_; }
  bool ok() const { return key_ != nullptr && ctx_ != nullptr; }

 private:
  const Library& l_;
  EVP_PKEY* key_;
  EVP_MD_CTX* ctx_;
};

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool Available() { return Lib() != nullptr; }

std::string LoadError() { return Load().error; }

bool Sha256(const void* data, size_t size, Sha256Digest* out) {
  const Library* l = Lib();
  if (l == nullptr) return false;
  unsigned int length = 0;
  return l->digest(data, size, out->data(), &length, l->sha256(), nullptr) == 1 &&
         length == out->size();
}

Sha256Stream::Sha256Stream() {
  // Without the library context_ stays null, and every later call returns false on that test
  // alone.
  if (const Library* l = Lib()) context_ = l->ctxNew();
}

Sha256Stream::~Sha256Stream() {
  // A non-null context_ means Lib succeeded once, and that never changes, so Lib() is not null
  // here.
  if (context_ != nullptr) Lib()->ctxFree(static_cast<EVP_MD_CTX*>(context_));
}

// Resets the context for a new digest so one object can hash input after input; context_ is tested
// first, which also keeps a null l from being used.
bool Sha256Stream::Start() {
  const Library* l = Lib();
  return context_ != nullptr &&
         l->digestInit(static_cast<EVP_MD_CTX*>(context_), l->sha256(), nullptr) == 1;
}

bool Sha256Stream::Add(const void* data, size_t size) {
  return context_ != nullptr &&
         Lib()->digestUpdate(static_cast<EVP_MD_CTX*>(context_), data, size) == 1;
}

bool Sha256Stream::Finish(Sha256Digest* out) {
  unsigned int length = 0;
  return context_ != nullptr &&
         Lib()->digestFinal(static_cast<EVP_MD_CTX*>(context_), out->data(), &length) == 1 &&
         length == out->size();
}

SignatureCheck Ed25519Verify(const Ed25519PublicKey& key, std::string_view message,
                             const Ed25519Signature& signature) {
  const Library* l = Lib();
  if (l == nullptr) return SignatureCheck::kNoLibrary;
  KeyAndContext kc(*l, l->publicKey(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!kc.ok()) return SignatureCheck::kFails;
  // Ed25519 hashes the message itself: no digest is named, and the message goes in one piece.
  if (l->verifyInit(kc.ctx(), nullptr, nullptr, nullptr, kc.key()) != 1) {
    return SignatureCheck::kFails;
  }
  // EVP_DigestVerify returns 1 only for a valid signature; 0 and negative results both become
  // kFails.
  return l->verify(kc.ctx(), signature.data(), signature.size(), Bytes(message), message.size()) ==
                 1
             ? SignatureCheck::kHolds
             : SignatureCheck::kFails;
}

bool Ed25519PublicKeyOf(const Ed25519Seed& seed, Ed25519PublicKey* key) {
  const Library* l = Lib();
  if (l == nullptr) return false;
  // The 32-byte seed is passed as the raw private key; the library derives the public key from it.
  KeyAndContext kc(*l, l->privateKey(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
  size_t length = key->size();
  return kc.ok() && l->rawPublicKey(kc.key(), key->data(), &length) == 1 && length == key->size();
}

bool Ed25519Sign(const Ed25519Seed& seed, std::string_view message, Ed25519Signature* signature) {
  const Library* l = Lib();
  if (l == nullptr) return false;
  KeyAndContext kc(*l, l->privateKey(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
  if (!kc.ok() || l->signInit(kc.ctx(), nullptr, nullptr, nullptr, kc.key()) != 1) return false;
  // length starts at 64, the space in *signature, and must come back as 64 for success.
  size_t length = signature->size();
  return l->sign(kc.ctx(), signature->data(), &length, Bytes(message), message.size()) == 1 &&
         length == signature->size();
}

bool RandomBytes(void* data, size_t size) {
  const Library* l = Lib();
  if (l == nullptr) return false;
  // RAND_bytes takes an int count; keys and seeds are far below that.
  if (size > 1u << 20) return false;
  return l->randomBytes(static_cast<unsigned char*>(data), static_cast<int>(size)) == 1;
}

}  // namespace platform::crypto
