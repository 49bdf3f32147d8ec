#!/usr/bin/env bash
# Builds the project, creates a fresh demo machine and shows it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${QUARIX_BUILD:-$root/build}
machine=$build/demo-machine
rm -rf "$machine"
"$build/quarix-machine" init "$machine" --os warp4 --fixpak 15 --drives CD
"$build/quarix-machine" show "$machine"
