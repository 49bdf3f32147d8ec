// Integrity records on installer bytes for tests: adding one as the packer writes it (made here
// from the bytes in memory, apart from the packer's and the installer's reading of files), and
// taking it away again to get an installer as packers wrote them before records.
//
//   const std::string sealed = WithIntegrityRecord(MakeInstallerBytes(packages));
//   const std::string signed_ = WithIntegrityRecord(bytes, &seed);
//   const std::string old = WithoutIntegrityRecord(ReadHostFile(demo));
#ifndef QUARIX_TESTING_INTEGRITY_H_
#define QUARIX_TESTING_INTEGRITY_H_

#include <string>

#include "platform/crypto.h"

namespace quarix::testing {

// `installer` (a stub, the header marker and text, package segments; no record) with a record after
// the header's "~" and the closing seal marker at the end: "crc64", or "sha256pieces" signed with
// `seed` when one is given. Fails the test (Fail) when the bytes have no header or cannot be
// signed.
std::string WithIntegrityRecord(const std::string& installer,
                                const platform::crypto::Ed25519Seed* seed = nullptr);

// `installer` without its record and closing seal marker; fails the test when it has none.
std::string WithoutIntegrityRecord(const std::string& installer);

// A fixed private key for tests, made from `n` (different n, different keys), and its public key.
platform::crypto::Ed25519Seed TestSeed(int n);
platform::crypto::Ed25519PublicKey TestPublicKey(int n);

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_INTEGRITY_H_
