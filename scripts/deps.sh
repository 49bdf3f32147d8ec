#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

# Every Debian package the build, the tests, the fuzz targets, the benchmarks and the
# screenshots need, grouped by what needs them.
packages=(
  # The compiler, the build and the installer's libraries.
  build-essential cmake pkg-config
  zlib1g-dev libminizip-dev libdeflate-dev libisal-dev libcurl4-openssl-dev libssl-dev
  # quarix-pack's manifests.
  libtomlplusplus-dev
  # The x11 display module (FLTK over X11) and the font it draws with.
  libfltk1.3-dev fonts-dejavu-core
  # Tests: GoogleTest, the x11 display under a virtual X server driven by xdotool, the update
  # check's FTP server, archives made by other tools, the formatter.
  libgtest-dev libgmock-dev xvfb xdotool python3 python3-pyftpdlib
  zip unzip libarchive-tools clang-format
  # Fuzz targets (clang's libFuzzer and its sanitizer runtimes) and the screenshots.
  clang libclang-rt-14-dev imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
