#!/usr/bin/env bash
# Extraction benchmark: an unattended installation of a generated payload against
# `bsdtar -xf` and `unzip -o -q` extracting the same archive into a fresh folder, in the same
# run, interleaved (the order rotates every round), reporting medians, the ratios to bsdtar's
# median and each program's peak memory (the largest resident set of any run, through GNU time,
# which adds the same small start to every program).
#
#   bench/extract_bench.sh [BUILD] [--large] [--only NAME] [--runs N] [--keep]
#
# Payloads, each also holding the product's USERDIR/disk/setup.cmd; the file contents are half
# text (slices of a pool of words, CRLF lines) and half random bytes:
#   shipped-like  131 files, about 11.5 MB, in folders of at most 100 (as the product ships)
#   one-folder    32,000 small files (2 KB on average, about 64 MB) in one folder
#   large         10,000 files, about 1 GB, in four folders of 2,500      (--large)
#   one-file      a single 1 GB entry, text and random bytes in 4 MiB turns (--large)
# --large needs about 5 GB of free disk for one payload at a time and some minutes; each
# payload's files are removed before the next is made.
# The row fixed-cost (with shipped-like) is an installation of a one-file package: the fixed
# cost of a run (start-up, marker searches, setup session, desktop objects, CONFIG.SYS).
# The installer is measured as quarix-pack builds it (with its integrity record, a CRC-64),
# beside the same installer signed (--sign: SHA-256 pieces and an Ed25519 signature) and
# without any record (as built before records): the cost of the check before the run.
# Target: the record adds at most 5% on shipped-like. Every program reads its input (installer or
# archive) from memory, read through right before it starts, except the rows cold and
# cold-no-record (shipped-like): the installer with and without record, its file dropped from
# memory first, so that it is read from the disk, as an installer copied a while ago would be.
# Re-install shapes (shipped-like and large): the payload installed over an installation of itself,
# measured against bsdtar extracting over the extracted files (which replaces each one):
#   reinstall-same     every file already there as the package has it: each is read and compared
#                      (size, date, CRC) and left as it stands, nothing is kept or written
#   reinstall-changed  every installed file's date moved a day back first, so every file is
#                      replaced: its original kept by a rename, the new data written beside it and
#                      renamed into place
#   bsdtar-over        bsdtar -xf into the folder that holds the extracted payload already
# Targets, as ratios of the installer's median (its integrity check on) to bsdtar's: shipped-like
# 0.6, one-folder 0.7, large 0.5, one-file 0.5; the large payload signed 0.55; the large payload
# installed over itself with every file replaced and kept (reinstall-changed) 0.6 of bsdtar
# extracting over its files; peak memory at most 12 MiB on every payload.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
large=0
only=""
runs=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --large) large=1 ;;
    --only) only=$2; shift ;;
    --runs) runs=$2; shift ;;
    --keep) keep=1 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$(cd "$1" && pwd) ;;
  esac
  shift
done
for tool in bsdtar unzip zip python3 strip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "extract_bench: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
for program in quarix-sfx quarix-pack quarix-machine quarix-cmd; do
  [ -x "$build/$program" ] || { echo "extract_bench: $build/$program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quarix-bench-XXXXXX")
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi
# A shipped installer carries a stripped stub.
cp "$build/quarix-sfx" "$work/stub" && strip "$work/stub"
"$build/quarix-machine" init "$work/pristine" >/dev/null
"$build/quarix-machine" set "$work/pristine" oemhlp none >/dev/null
summary=$work/summary.txt
: > "$summary"
"$build/quarix-pack" keygen "$work/bench-key" >/dev/null

# Generates the payload tree of one kind into OUT.
generate() {
  python3 - "$1" "$2" <<'PY'
import os, random, sys
out, kind = sys.argv[1], sys.argv[2]
rng = random.Random(42)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 10)))
         for _ in range(4000)]
# A pool of text lines, about 4 MB; each text piece is a slice of it at a random place.
lines = [' '.join(rng.choice(words) for _ in range(12)) + '\r\n' for _ in range(50000)]
pool = ''.join(lines).encode()
pool = pool + pool[:1 << 20]

def text(f, size):
    while size > 0:  # pieces larger than the pool repeat it from other places
        start = rng.randrange(0, len(pool) - (1 << 20))
        piece = pool[start:start + min(size, len(pool) - start)]
        f.write(piece)
        size -= len(piece)

def write(rel, size, is_text):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        if is_text:
            text(f, size)
        else:
            f.write(os.urandom(size))

def files(count, total, folder_of):
    average = total // count
    for i in range(count):
        size = max(1, int(average * rng.uniform(0.25, 1.75)))
        write(folder_of(i) + '/file%05d.%s' % (i, 'txt' if i % 2 == 0 else 'bin'), size, i % 2 == 0)

if kind == 'shipped-like':
    files(129, 11500000, lambda i: 'USERDIR/%s/%03d' % ('docs' if i % 2 == 0 else 'bin', i // 200))
    write('os2/drivers/vorn/graphics.bpd', 90000, False)
elif kind == 'one-folder':
    files(31999, 64000000, lambda i: 'USERDIR/disk')
elif kind == 'large':
    folders = ['USERDIR/docs', 'USERDIR/bin', 'USERDIR/data', 'os2/drivers/vorn']
    files(9999, 1000000000, lambda i: folders[i * len(folders) // 9999])
elif kind == 'one-file':
    path = os.path.join(out, 'USERDIR/data/image.dat')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    turn = 4 << 20
    with open(path, 'wb') as f:
        for i in range(1000000000 // turn):
            if i % 2 == 0:
                text(f, turn)
            else:
                f.write(os.urandom(turn))
        f.write(os.urandom(1000000000 % turn))
os.makedirs(os.path.join(out, 'USERDIR/disk'), exist_ok=True)
with open(os.path.join(out, 'USERDIR/disk/setup.cmd'), 'wb') as f:
    f.write(b'@echo off\r\necho setup %1 %2\r\n')
PY
}

# Builds WORK/NAME/setup.exe and WORK/NAME/payload.zip; the tree is removed once zipped.
prepare() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/tree" "$dir/misc"
  generate "$dir/tree" "$name"
  printf 'read me\r\n' > "$dir/misc/readme.txt"
  local files bytes
  files=$(find "$dir/tree" -type f | wc -l)
  bytes=$(du -sb --apparent-size "$dir/tree" | cut -f1)
  (cd "$dir/tree" && zip -q -r -D -X ../payload.zip .)
  rm -rf "$dir/tree"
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
  "$build/quarix-pack" build "$dir/manifest.toml" -o "$dir/setup.exe" --stub "$work/stub" >/dev/null
  "$build/quarix-pack" build "$dir/manifest.toml" -o "$dir/signed.exe" --stub "$work/stub" \
    --sign "$work/bench-key" >/dev/null
  # The same installer without its record and closing seal marker.
  python3 - "$dir/setup.exe" "$dir/no-record.exe" <<'PY'
import os, sys
data = open(sys.argv[1], 'rb').read()
seal = b'QUARIX-' + b'SEAL'
end = data.index(b'~', data.index(b'QUARIX-' + b'HEADER')) + 1
record_end = data.index(b';', end) + 1
assert data[end:end + len(seal)] == seal and data.endswith(seal)
with open(sys.argv[2], 'wb') as f:
    f.write(data[:end])
    f.write(memoryview(data)[record_end:len(data) - len(seal)])
os.chmod(sys.argv[2], 0o755)
PY
  if [ "$name" = shipped-like ]; then
    mkdir -p "$dir/one/USERDIR" && printf 'x\r\n' > "$dir/one/USERDIR/one.txt"
    (cd "$dir/one" && zip -q -r -X ../one.zip .)
    sed 's/payload.zip/one.zip/' "$dir/manifest.toml" > "$dir/one.toml"
    "$build/quarix-pack" build "$dir/one.toml" -o "$dir/one.exe" --stub "$work/stub" >/dev/null
  fi
  echo "payload $name: $files files, $bytes bytes; archive $(stat -c %s "$dir/payload.zip") bytes"
}

# Runs the programs interleaved RUNS times (after one warm-up round) and prints medians,
# ratios and peak memory; appends a row to the summary.
measure() {
  local name=$1 runs=$2 target=$3
  QUARIX_CMD=$build/quarix-cmd python3 - "$work" "$name" "$runs" "$target" "$summary" <<'PY'
import os, shutil, statistics, subprocess, sys, time
work, name, runs, target, summary = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
dir = os.path.join(work, name)
zip_path = os.path.join(dir, 'payload.zip')
machine = os.path.join(dir, 'machine')
out = os.path.join(dir, 'out')

def fresh_machine(exe):
    def prepare():
        shutil.rmtree(machine, ignore_errors=True)
        shutil.copytree(os.path.join(work, 'pristine'), machine, symlinks=True)
        return [os.path.join(dir, exe), '/U']
    return prepare

# Machines and folders that hold the payload already, made once before the rounds.
installed = os.path.join(dir, 'installed')
extracted = os.path.join(dir, 'extracted')
reinstall = name in ('shipped-like', 'large')
if reinstall:
    shutil.rmtree(installed, ignore_errors=True)
    shutil.copytree(os.path.join(work, 'pristine'), installed, symlinks=True)
    subprocess.run([os.path.join(dir, 'setup.exe'), '/U'], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, QUARIX_MACHINE=installed, QUARIX_DISPLAY='none'))
    shutil.rmtree(extracted, ignore_errors=True)
    os.mkdir(extracted)
    subprocess.run(['bsdtar', '-xf', zip_path, '-C', extracted], check=True)

def installed_machine(changed):
    def prepare():
        shutil.rmtree(machine, ignore_errors=True)
        shutil.copytree(installed, machine, symlinks=True)
        if changed:
            for folder, _, names in os.walk(os.path.join(machine, 'C')):
                for n in names:
                    path = os.path.join(folder, n)
                    st = os.stat(path)
                    os.utime(path, (st.st_atime - 86400, st.st_mtime - 86400))
        return [os.path.join(dir, 'setup.exe'), '/U']
    return prepare

def extracted_folder():
    def prepare():
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(machine, ignore_errors=True)
        shutil.copytree(extracted, out, symlinks=True)
        return ['bsdtar', '-xf', zip_path, '-C', out]
    return prepare

def fresh_folder(argv):
    def prepare():
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(machine, ignore_errors=True)
        os.mkdir(out)
        return argv
    return prepare

programs = {'installer': fresh_machine('setup.exe'), 'signed': fresh_machine('signed.exe'),
            'no-record': fresh_machine('no-record.exe')}
if os.path.exists(os.path.join(dir, 'one.exe')):
    programs['fixed-cost'] = fresh_machine('one.exe')
programs['bsdtar'] = fresh_folder(['bsdtar', '-xf', zip_path, '-C', out])
programs['unzip'] = fresh_folder(['unzip', '-o', '-q', zip_path, '-d', out])
if reinstall:
    programs['reinstall-same'] = installed_machine(False)
    programs['reinstall-changed'] = installed_machine(True)
    programs['bsdtar-over'] = extracted_folder()
# The installer read from a disk rather than from memory (copied from a share or a stick a while
# ago): against itself without record, the record's cost when its check reads the payload first.
cold = set()
if name == 'shipped-like':
    programs['cold'] = fresh_machine('setup.exe')
    programs['cold-no-record'] = fresh_machine('no-record.exe')
    cold = {'cold', 'cold-no-record'}

def settle_input(p, argv):
    # Every other program reads its input from memory, as right after a download: read through
    # here, so that a machine that pages out files left idle for a while (this one does) does not
    # decide which program reads from the disk.
    path = argv[0] if argv[0].endswith('.exe') else zip_path
    fd = os.open(path, os.O_RDONLY)
    try:
        if p in cold:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        else:
            while os.read(fd, 1 << 20):
                pass
    finally:
        os.close(fd)

env = dict(os.environ, QUARIX_MACHINE=machine, QUARIX_DISPLAY='none')
# Peak memory through GNU time, a small process: the resident set of a child forked from this
# Python process would start from Python's own.
rss_file = os.path.join(work, 'rss')
times = {p: [] for p in programs}
cpu = {p: [] for p in programs}
peak = {p: 0 for p in programs}
order = list(programs)
for run in range(runs + 1):  # the first round warms the caches and is not counted
    for p in order:
        argv = programs[p]()
        subprocess.run(['sync'])
        settle_input(p, argv)
        start = time.perf_counter()
        child = subprocess.Popen(['/usr/bin/time', '-f', '%M', '-o', rss_file] + argv, env=env,
                                 stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit('%s failed with status %d' % (p, status))
        if run > 0:
            times[p].append(elapsed)
            cpu[p].append(usage.ru_utime + usage.ru_stime)  # with its own children
        with open(rss_file) as f:
            peak[p] = max(peak[p], int(f.read().split()[-1]))  # KiB
    order = order[1:] + order[:1]
shutil.rmtree(out, ignore_errors=True)
shutil.rmtree(machine, ignore_errors=True)
shutil.rmtree(installed, ignore_errors=True)
shutil.rmtree(extracted, ignore_errors=True)
median = {p: statistics.median(t) for p, t in times.items()}
cpu_median = {p: statistics.median(t) for p, t in cpu.items()}
for p in programs:
    print('  %-10s median %9.1f ms  (min %9.1f, max %9.1f)  cpu %9.1f ms  peak %6d KiB' % (
        p, median[p] * 1000, min(times[p]) * 1000, max(times[p]) * 1000, cpu_median[p] * 1000,
        peak[p]))
ratio = median['installer'] / median['bsdtar']
print('  installer/bsdtar %.3f (target %.1f)   unzip/bsdtar %.3f   (wall, medians of %d runs)' % (
    ratio, target, median['unzip'] / median['bsdtar'], runs))
print('  installer/bsdtar %.3f   (cpu)' % (cpu_median['installer'] / cpu_median['bsdtar']))
signed_ratio = median['signed'] / median['bsdtar']
print('  signed/bsdtar %.3f   (wall)' % signed_ratio)
base = median['no-record']
print('  integrity check: record %+.1f%% (%+.1f ms), signed %+.1f%% (%+.1f ms) against no record'
      ' (target: record at most +5%% on shipped-like)' % (
          (median['installer'] / base - 1) * 100, (median['installer'] - base) * 1000,
          (median['signed'] / base - 1) * 100, (median['signed'] - base) * 1000))
if cold:
    print('  read from the disk: record %+.1f%% (%+.1f ms) against no record, %.1f ms' % (
        (median['cold'] / median['cold-no-record'] - 1) * 100,
        (median['cold'] - median['cold-no-record']) * 1000, median['cold'] * 1000))
if 'fixed-cost' in programs:
    print('  extraction alone (installer - fixed-cost) / bsdtar: wall %.3f' % (
        (median['installer'] - median['fixed-cost']) / median['bsdtar']))
if reinstall:
    print('  re-install over itself / bsdtar over its files: same %.3f, changed (every file kept and '
          'replaced) %.3f   (wall)' % (median['reinstall-same'] / median['bsdtar-over'],
                                       median['reinstall-changed'] / median['bsdtar-over']))
mib = lambda kib: kib / 1024.0
with open(summary, 'a') as f:
    f.write('| %s | %d | %.0f | %.0f | %.0f | %.0f | %.0f | **%.2f** (%.2g) | %.2f | %.2f | %+.1f%% '
            '| %+.1f%% | %.1f | %.1f | %.1f | %.1f |\n' % (
        name, runs, median['installer'] * 1000, median['no-record'] * 1000,
        median['signed'] * 1000, median['bsdtar'] * 1000, median['unzip'] * 1000, ratio, target,
        signed_ratio, median['unzip'] / median['bsdtar'], (median['installer'] / base - 1) * 100,
        (median['signed'] / base - 1) * 100, mib(peak['installer']), mib(peak['signed']),
        mib(peak['bsdtar']), mib(peak['unzip'])))
    if reinstall:
        f.write('| %s re-install: same / changed / bsdtar over | %d | %.0f / %.0f / %.0f | | | | | '
                '**%.2f / %.2f** | | | | | %.1f | | | |\n' % (
            name, runs, median['reinstall-same'] * 1000, median['reinstall-changed'] * 1000,
            median['bsdtar-over'] * 1000, median['reinstall-same'] / median['bsdtar-over'],
            median['reinstall-changed'] / median['bsdtar-over'], mib(peak['reinstall-changed'])))
    if 'fixed-cost' in programs:
        f.write('| fixed-cost (one tiny file) | %d | %.0f | | | | | | | | | | %.1f | | | |\n' % (
            runs, median['fixed-cost'] * 1000, mib(peak['fixed-cost'])))
    if cold:
        f.write('| %s read from the disk | %d | %.0f | %.0f | | | | | | | %+.1f%% | | %.1f | | | |\n' % (
            name, runs, median['cold'] * 1000, median['cold-no-record'] * 1000,
            (median['cold'] / median['cold-no-record'] - 1) * 100, mib(peak['cold'])))
PY
}

# name, runs, target ratio
payloads=("shipped-like 11 0.6" "one-folder 5 0.7")
if [ "$large" = 1 ] || [ -n "$only" ]; then payloads+=("large 5 0.5" "one-file 5 0.5"); fi
for entry in "${payloads[@]}"; do
  read -r name count target <<<"$entry"
  if [ -n "$only" ] && [ "$only" != "$name" ]; then continue; fi
  prepare "$name"
  measure "$name" "${runs:-$count}" "$target"
  [ "$keep" = 1 ] || rm -rf "${work:?}/$name"
done
echo
echo "| payload | runs | installer ms | no record ms | signed ms | bsdtar ms | unzip ms | installer/bsdtar (target) | signed/bsdtar | unzip/bsdtar | record | signed | peak MiB installer | signed | bsdtar | unzip |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
cat "$summary"
