#!/usr/bin/env bash
# Configures and builds into build/ (or $QUARIX_BUILD). Used by test.sh and demo.sh.
# The configure step's output is shown only when it matters: when the step fails, or when it
# leaves the x11 display module out (a library it needs is missing), so that a build without
# the module never passes unnoticed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARIX_BUILD:-$root/build}
mkdir -p "$build"
configure_log=$build/configure.log
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "build.sh: configuring $build failed" >&2
  exit 1
fi
if grep -q "display module is not built" "$configure_log"; then
  cat "$configure_log" >&2
  echo "build.sh: the x11 display module is left out of this build (see above)" >&2
fi
cmake --build "$build" -j"$(nproc)"
