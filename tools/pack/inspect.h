// Reading a built installer back through the installer's own code: the header loader and the
// package archive window that the stub uses at run time.
#ifndef QUARIX_TOOLS_PACK_INSPECT_H_
#define QUARIX_TOOLS_PACK_INSPECT_H_

#include <string>

namespace quarix {

// Each prints to stdout and returns the exit code: 0, or 1 after a message on stderr naming what is
// missing or damaged. They use the process's install state (one installer per run).

// The header fields by name, then the integrity record's digest kind and length and whether it is
// signed and by which key (its fingerprint; the signature and the digest are not checked here).
int PrintHeader(const std::string& installer);
// Every package with its entries, sizes and dates.
int ListPackages(const std::string& installer);
// Checks the integrity record (its digest, its signature) as the installer does, then reads every
// entry of every package, checks each CRC and each package's entry count. With a public key file
// (keyPath not empty) the installer must also be signed by that key. 0 only when all holds.
int VerifyPackages(const std::string& installer, const std::string& keyPath);

}  // namespace quarix

#endif  // QUARIX_TOOLS_PACK_INSPECT_H_
