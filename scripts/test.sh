#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test through CTest.
#   QUARIX_BUILD=DIR      build folder (default build/, or build-SANITIZER/ with the next)
#   QUARIX_SANITIZE=NAME  a sanitizer build: address, undefined, thread or a comma list
# Exits non-zero when a build step or a test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# The tree's own rules first: includes that cross a forbidden arrow between the layers, and
# sources the formatter would change, fail the run before anything is built.
python3 "$root/scripts/check_layers.py"
"$root/scripts/check_format.sh"
args=()
if [ -n "${QUARIX_SANITIZE:-}" ]; then
  export QUARIX_BUILD=${QUARIX_BUILD:-$root/build-${QUARIX_SANITIZE//,/-}}
  args+=("-DQUARIX_SANITIZE=$QUARIX_SANITIZE")
fi
"$root/scripts/build.sh" "${args[@]}"
build=${QUARIX_BUILD:-$root/build}
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
