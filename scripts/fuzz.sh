#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and undefined sanitizers,
# and runs one of them, or all of them, for a time.
#   scripts/fuzz.sh TARGET [SECONDS]   one target (header, archive, config_sys, install_log,
#                                      driver_table, script, batch), 600 seconds unless given
#   scripts/fuzz.sh all [SECONDS]      every target, QUARIX_FUZZ_JOBS (2) at a time, 30 seconds
#                                      each unless given
#   QUARIX_FUZZ_BUILD=DIR              build folder (default build-fuzz/)
# Each target starts from its seeds in fuzz/corpus/TARGET and keeps what it learns in
# BUILD/corpus/TARGET; an input that crashes, leaks, hangs (10 s) or runs out of memory is saved
# in BUILD/findings/TARGET/ and its report is in BUILD/logs/TARGET.log. Prints one line per
# target (executions, coverage, finding) and exits non-zero when any target found something or
# did not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(header archive config_sys install_log driver_table script batch)

usage() {
  echo "usage: scripts/fuzz.sh TARGET|all [SECONDS]; targets: ${targets[*]}" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
which=$1
if [ "$which" = all ]; then
  run=("${targets[@]}")
  seconds=${2:-30}
else
  [[ " ${targets[*]} " == *" $which "* ]] || usage
  run=("$which")
  seconds=${2:-600}
fi
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
jobs=${QUARIX_FUZZ_JOBS:-2}
build=${QUARIX_FUZZ_BUILD:-$root/build-fuzz}

"$root/scripts/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DQUARIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
build_targets=()
for t in "${run[@]}"; do build_targets+=("fuzz-$t"); done
mkdir -p "$build/logs"
if ! cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}" >"$build/logs/build.log" 2>&1; then
  tail -30 "$build/logs/build.log" >&2
  echo "fuzz.sh: the build failed; see $build/logs/build.log" >&2
  exit 1
fi

# The targets make and remove machine folders for every input: memory is faster than a disk.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
tmp=$(mktemp -d "$base/quarix-fuzz-run-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Runs one target; its report goes to BUILD/logs/TARGET.log.
fuzz_one() {
  local t=$1 corpus=$build/corpus/$1 findings=$build/findings/$1
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  # Long enough for the readers' 8,195-character lines.
  case $t in config_sys | install_log) options+=(-max_len=20000) ;; esac
  mkdir -p "$corpus" "$findings" "$tmp/$t"
  # TMPDIR keeps the machines of a target that crashed out of the shared temporary folder.
  TMPDIR=$tmp/$t "$build/fuzz-$t" "${options[@]}" -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1
}

# One line per target from its report.
summary() {
  local t=$1 status=$2 log=$build/logs/$1.log
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1)
  if [ "$status" = 0 ]; then
    echo "fuzz-$t: ${runs:-?} executions in ${seconds}s, $cov, no finding"
  else
    echo "fuzz-$t: FINDING after ${runs:-?} executions (exit $status): see $build/logs/$t.log"
    grep -m3 -E 'ERROR:|^fuzz: |SUMMARY:|Test unit written' "$log" | sed 's/^/  /' || true
  fi
}

declare -A names=()  # pid -> target
failed=0
# Waits for the next target to end and says how it went.
reap() {
  local pid status=0
  wait -n -p pid || status=$?
  summary "${names[$pid]}" "$status"
  unset "names[$pid]"
  [ "$status" = 0 ] || failed=$((failed + 1))
}
for t in "${run[@]}"; do
  while [ ${#names[@]} -ge "$jobs" ]; do reap; done
  fuzz_one "$t" &
  names[$!]=$t
done
while [ ${#names[@]} -gt 0 ]; do reap; done
echo "fuzz: $((${#run[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
