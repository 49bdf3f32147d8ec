#!/usr/bin/env bash
# Extraction benchmark: an unattended installation of a generated payload against
# `bsdtar -xf` and `unzip -o -q` extracting the same archive into a fresh folder, runs
# interleaved, reporting the ratios of the medians and each program's peak memory.
#
#   bench/extract_bench.sh [BUILD] [--large] [--runs N] [--keep]
#
# Small payload: 131 files, about 11.5 MB, half text and half binary. --large adds a
# payload of 10,000 files, about 1 GB (needs about 4 GB of disk and some minutes; 5 runs
# unless --runs says otherwise).
# Target: an installation at most 1.10 times bsdtar, peak memory under 16 MiB. The row
# "one-file" is the same installation with a one-file package: the fixed cost of a run,
# which the line "extraction alone" takes out of the comparison.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
large=0
runs=11
large_runs=5
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --large) large=1 ;;
    --runs) runs=$2; large_runs=$2; shift ;;
    --keep) keep=1 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$(cd "$1" && pwd) ;;
  esac
  shift
done
for tool in bsdtar unzip zip python3; do
  command -v "$tool" >/dev/null || { echo "extract_bench: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
for program in quarix-sfx quarix-pack quarix-machine quarix-cmd; do
  [ -x "$build/$program" ] || { echo "extract_bench: $build/$program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quarix-bench-XXXXXX")
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi

# Generates a payload tree: COUNT files in folders of at most 100 (USERDIR/... and
# os2/drivers/vorn), about TOTAL bytes; every other file text, the others random bytes.
generate() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, random, sys
out, count, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(42)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 10)))
         for _ in range(4000)]
# A pool of text lines, about 4 MB; each text file is a slice of it at a random place.
lines = [' '.join(rng.choice(words) for _ in range(12)) + '\r\n' for _ in range(50000)]
pool = ''.join(lines).encode()
pool = pool + pool[:1 << 20]
average = total // count
for i in range(count):
    if i == count - 1:
        rel = 'os2/drivers/vorn/graphics.bpd'
    else:
        rel = 'USERDIR/%s/%03d/file%05d.%s' % ('docs' if i % 2 == 0 else 'bin', i // 200, i,
                                               'txt' if i % 2 == 0 else 'bin')
    size = max(1, int(average * rng.uniform(0.25, 1.75)))
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        if i % 2 == 0:
            left = size
            while left > 0:  # files larger than the pool repeat it from other places
                start = rng.randrange(0, len(pool) - (1 << 20))
                piece = pool[start:start + min(left, len(pool) - start)]
                f.write(piece)
                left -= len(piece)
        else:
            f.write(os.urandom(size))
PY
}

# Builds WORK/NAME/setup.exe and WORK/NAME/payload.zip for a payload of COUNT files.
prepare() {
  local name=$1 count=$2 total=$3 dir=$work/$1
  mkdir -p "$dir/tree" "$dir/misc"
  generate "$dir/tree" $((count - 1)) "$total"  # and the setup command below
  mkdir -p "$dir/tree/USERDIR/disk"
  printf '@echo off\r\necho setup %%1 %%2\r\n' > "$dir/tree/USERDIR/disk/setup.cmd"
  printf 'read me\r\n' > "$dir/misc/readme.txt"
  (cd "$dir/tree" && zip -q -r -D -X ../payload.zip .)
  cat > "$dir/manifest.toml" <<TOML
product = "Bench Product"
version = "1.0"
caption = "Installing Bench Product"
install_root = 'C:\\'

[[package]]
name = "Misc"
folder = "misc"

[[package]]
name = "Main"
zip = "payload.zip"
TOML
  # A shipped installer carries a stripped stub; the build's has its debug information,
  # several megabytes that every marker search would scan through.
  cp "$build/quarix-sfx" "$work/stub" && strip "$work/stub"
  "$build/quarix-pack" build "$dir/manifest.toml" -o "$dir/setup.exe" --stub "$work/stub" >/dev/null
  # The same installation with a one-file package: the fixed cost of a run (start-up,
  # marker searches, setup session, desktop objects, CONFIG.SYS) without the payload.
  mkdir -p "$dir/one/USERDIR" && printf 'x\r\n' > "$dir/one/USERDIR/one.txt"
  (cd "$dir/one" && zip -q -r -X ../one.zip .)
  sed 's/payload.zip/one.zip/' "$dir/manifest.toml" > "$dir/one.toml"
  "$build/quarix-pack" build "$dir/one.toml" -o "$dir/one.exe" --stub "$work/stub" >/dev/null
  "$build/quarix-machine" init "$dir/pristine" >/dev/null
  "$build/quarix-machine" set "$dir/pristine" oemhlp none >/dev/null
  local files bytes
  files=$(find "$dir/tree" -type f | wc -l)
  bytes=$(du -sb "$dir/tree" | cut -f1)
  echo "payload $name: $files files, $bytes bytes; archive $(stat -c %s "$dir/payload.zip") bytes"
}

# Runs the three programs interleaved RUNS times and prints medians, ratios and peak memory.
measure() {
  local name=$1 dir=$work/$1 count=$2
  QUARIX_CMD=$build/quarix-cmd python3 - "$dir" "$count" <<'PY'
import os, shutil, statistics, subprocess, sys, time
dir, runs = sys.argv[1], int(sys.argv[2])
zip_path = os.path.join(dir, 'payload.zip')
machine = os.path.join(dir, 'machine')
out = os.path.join(dir, 'out')

def fresh_machine(exe):
    def prepare():
        shutil.rmtree(machine, ignore_errors=True)
        shutil.copytree(os.path.join(dir, 'pristine'), machine, symlinks=True)
        return [os.path.join(dir, exe), '/U']
    return prepare

def fresh_folder(argv):
    def prepare():
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        return argv
    return prepare

programs = {
    'installer': fresh_machine('setup.exe'),
    'one-file': fresh_machine('one.exe'),
    'bsdtar': fresh_folder(['bsdtar', '-xf', zip_path, '-C', out]),
    'unzip': fresh_folder(['unzip', '-o', '-q', zip_path, '-d', out]),
}
env = dict(os.environ, QUARIX_MACHINE=machine, QUARIX_DISPLAY='none')
times = {name: [] for name in programs}
cpu = {name: [] for name in programs}
for run in range(runs + 1):  # the first round warms the caches and is not counted
    for name, prepare in programs.items():
        argv = prepare()
        subprocess.run(['sync'])
        start = time.perf_counter()
        child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit('%s failed with status %d' % (name, status))
        if run > 0:
            times[name].append(elapsed)
            cpu[name].append(usage.ru_utime + usage.ru_stime)  # with its own children
median = {name: statistics.median(t) for name, t in times.items()}
cpu_median = {name: statistics.median(t) for name, t in cpu.items()}
for name in programs:
    print('  %-9s median %8.1f ms  (min %8.1f, max %8.1f)  cpu %8.1f ms' % (
        name, median[name] * 1000, min(times[name]) * 1000, max(times[name]) * 1000,
        cpu_median[name] * 1000))
print('  ratio installer/bsdtar %.3f   installer/unzip %.3f   (wall, medians of %d runs)' % (
    median['installer'] / median['bsdtar'], median['installer'] / median['unzip'], runs))
print('  ratio installer/bsdtar %.3f   installer/unzip %.3f   (cpu)' % (
    cpu_median['installer'] / cpu_median['bsdtar'], cpu_median['installer'] / cpu_median['unzip']))
# The payload's share: the installation less the fixed cost of a run.
print('  extraction alone (installer - one-file) / bsdtar: wall %.3f, cpu %.3f' % (
    (median['installer'] - median['one-file']) / median['bsdtar'],
    (cpu_median['installer'] - cpu_median['one-file']) / cpu_median['bsdtar']))
PY
  # Peak memory through /usr/bin/time -v (maximum resident set size of the process).
  if [ -x /usr/bin/time ]; then
    rm -rf "$dir/machine" && cp -a "$dir/pristine" "$dir/machine"
    local installer bsdtar unzip
    installer=$(QUARIX_CMD=$build/quarix-cmd QUARIX_MACHINE=$dir/machine QUARIX_DISPLAY=none \
      /usr/bin/time -v "$dir/setup.exe" /U 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}')
    rm -rf "$dir/out" && mkdir "$dir/out"
    bsdtar=$(/usr/bin/time -v bsdtar -xf "$dir/payload.zip" -C "$dir/out" 2>&1 >/dev/null |
      awk -F': ' '/Maximum resident/ {print $2}')
    rm -rf "$dir/out" && mkdir "$dir/out"
    unzip=$(/usr/bin/time -v unzip -o -q "$dir/payload.zip" -d "$dir/out" 2>&1 >/dev/null |
      awk -F': ' '/Maximum resident/ {print $2}')
    echo "  peak memory (time -v): installer $installer KiB, bsdtar $bsdtar KiB, unzip $unzip KiB"
  fi
  rm -rf "$dir/machine" "$dir/out"
}

prepare small 131 11500000
measure small "$runs"
if [ "$large" = 1 ]; then
  prepare large 10000 1000000000
  measure large "$large_runs"
fi
