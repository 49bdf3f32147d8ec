// quarix-pack: builds an installer from a manifest and inspects built installers.
//
//   quarix-pack build MANIFEST -o FILE [--stub PATH] [--sign KEY]
//   quarix-pack list FILE | header FILE | verify FILE [--key KEY.pub]
//   quarix-pack keygen KEY
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/pack/build_installer.h"
#include "tools/pack/inspect.h"
#include "tools/pack/manifest.h"
#include "tools/pack/signing_keys.h"

namespace {

// Prints the synopsis to stderr and returns 1, so each caller can return its result directly as
// the exit code.
int Usage() {
  std::fprintf(stderr,
               "usage: quarix-pack build MANIFEST -o FILE [--stub PATH] [--sign KEY]\n"
               "       quarix-pack list FILE\n       quarix-pack header FILE\n"
               "       quarix-pack verify FILE [--key KEY.pub]\n"
               "       quarix-pack keygen KEY\n");
  return 1;
}

#ifndef QUARIX_INSTALLED_STUB_DIR
// Path from this program's folder to the installed stub folder; a compile-time definition can
// replace it.
#define QUARIX_INSTALLED_STUB_DIR "../lib/quarix"
#endif

// quarix-sfx beside this program (the build folder), else where `cmake --install` puts it
// relative to this program's folder.
std::string DefaultStub() {
  std::error_code ec;
  // On failure the bare name "quarix-sfx" is returned and no folder is searched.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "quarix-sfx";
  const std::filesystem::path beside = self.parent_path() / "quarix-sfx";
  if (std::filesystem::exists(beside, ec)) return beside.string();
  // lexically_normal folds the "..", so /usr/bin/../lib/quarix/quarix-sfx becomes
  // /usr/lib/quarix/quarix-sfx.
  return (self.parent_path() / QUARIX_INSTALLED_STUB_DIR / "quarix-sfx")
      .lexically_normal()
      .string();
}

int Build(int argc, char** argv) {
  std::string manifestPath, output, stub, key;
  // Index 0 is the program and index 1 is "build", so options start at 2.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given as the last argument has no value, so it falls through to Usage. A repeated
    // option overwrites the earlier value.
    if ((arg == "-o" || arg == "--stub" || arg == "--sign") && i + 1 < argc) {
      (arg == "-o" ? output : arg == "--stub" ? stub : key) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && manifestPath.empty()) {
      manifestPath = arg;
    } else {
      return Usage();
    }
  }
  if (manifestPath.empty() || output.empty()) return Usage();
  if (stub.empty()) stub = DefaultStub();
  quarix::Manifest manifest;
  std::string error;
  // BuildInstallerFile runs only after LoadManifest succeeded, and either call leaves its message
  // in error.
  if (!quarix::LoadManifest(manifestPath, &manifest, &error) ||
      !quarix::BuildInstallerFile(manifest, stub, output, key, &error)) {
    std::fprintf(stderr, "quarix-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int Keygen(const std::string& path) {
  quarix::PublicKeyLine key;
  std::string error;
  if (!quarix::GenerateKeyPair(path, &key, &error)) {
    std::fprintf(stderr, "quarix-pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("private key: %s (keep it to yourself)\npublic key: %s.pub\nfingerprint: %s\n",
              path.c_str(), path.c_str(), quarix::KeyFingerprint(key.key).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "build") return Build(argc, argv);
  // This is tested before the argc == 3 rule because "verify FILE --key KEY.pub" has five
  // arguments; "--key" is accepted only in that exact position.
  if (command == "verify" && argc == 5 && std::string(argv[3]) == "--key") {
    return quarix::VerifyPackages(argv[2], argv[4]);
  }
  // Every other command takes exactly one argument.
  if (argc != 3) return Usage();
  if (command == "list") return quarix::ListPackages(argv[2]);
  if (command == "header") return quarix::PrintHeader(argv[2]);
  if (command == "verify") return quarix::VerifyPackages(argv[2], "");
  if (command == "keygen") return Keygen(argv[2]);
  return Usage();
}
