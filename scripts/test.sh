#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${QUARIX_BUILD:-$root/build}
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
