#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test through CTest.
#   QUARIX_BUILD=DIR      build folder (default build/, or build-SANITIZER/ with the next)
#   QUARIX_SANITIZE=NAME  a sanitizer build: address, undefined, thread or a comma list
#   QUARIX_FUZZ_SECONDS=N how long each fuzz target runs after the tests (default 30; 0 skips);
#                         plain runs only, since the targets carry their own sanitizers
# The x11 display's tests get a virtual X server of their own (scripts/xvfb.sh), named to
# them by QUARIX_TEST_DISPLAY and stopped at the end; DISPLAY is left alone, so no other
# test opens real windows.
# Exits non-zero when a build step or a test fails, when a fuzz target finds a fault, or when
# the X server cannot start.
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
xstate=$build/xvfb
if ! QUARIX_TEST_DISPLAY=$("$root/scripts/xvfb.sh" start "$xstate"); then
  echo "test.sh: the virtual X server for the x11 display tests did not start" >&2
  exit 1
fi
export QUARIX_TEST_DISPLAY
# Leaks of libraries the project does not build are not the project's (address builds).
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
trap '"$root/scripts/xvfb.sh" stop "$xstate"' EXIT
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# Every fuzz target for a bounded time, two at a time, in a clang build of its own (build-fuzz/).
fuzz_seconds=${QUARIX_FUZZ_SECONDS:-30}
if [ -z "${QUARIX_SANITIZE:-}" ] && [ "$fuzz_seconds" != 0 ]; then
  "$root/scripts/fuzz.sh" all "$fuzz_seconds"
fi
