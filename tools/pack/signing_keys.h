// An installer maker's Ed25519 key pair as files: the private key, one line
//
//   ed25519-private <the 32-byte seed as 64 hexadecimal digits>
//
// readable by its owner only, and the public key beside it as FILE.pub in the line form of
// core/trust_list.h, with the private key file's name as comment. The private key is stored as it
// is (not encrypted): like an SSH key without passphrase, the file's mode is what protects it.
#ifndef QUARIX_TOOLS_PACK_SIGNING_KEYS_H_
#define QUARIX_TOOLS_PACK_SIGNING_KEYS_H_

#include <string>

#include "core/trust_list.h"
#include "platform/crypto.h"

namespace quarix {

// Makes a new key pair: `path` (mode 0600) and path + ".pub". Neither may exist yet: an existing
// key is never replaced. Both files are written, or neither (with a message in *error).
bool GenerateKeyPair(const std::string& path, PublicKeyLine* publicKey, std::string* error);

// Reads a private key file. False with a message.
bool ReadPrivateKey(const std::string& path, platform::crypto::Ed25519Seed* seed,
                    std::string* error);

// Reads a public key file: every line that is not blank or a ";" comment must be a key line, and
// there must be one; the first is taken.
bool ReadPublicKeyFile(const std::string& path, PublicKeyLine* key, std::string* error);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_SIGNING_KEYS_H_
