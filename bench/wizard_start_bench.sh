#!/usr/bin/env bash
# Wizard start benchmark: from process start to the first wizard page shown, headless (the
# script display), against a whole unattended installation of a one-file package, both from
# the same installer on fresh copies of one machine, runs interleaved; reports the medians
# and their ratio.
#
#   bench/wizard_start_bench.sh [BUILD] [--runs N] [--keep]
#
# The first page counts as shown when the transcript (QUARIX_TRANSCRIPT) records "dialog 330":
# the benchmark watches the file and notes the time the line appears; the script then presses
# Exit and the process ends. The welcome page's own work (the PCI display check, which takes
# the driver table out of package 0) is part of it, as it is for a user.
# The first page is also measured for an installer of the shipped size (package 1 about 11.5 MB,
# most of it incompressible), as built (its integrity record is checked before the first page)
# and signed (--sign: SHA-256 pieces and the signature are checked).
# Target: the first page within 150 ms on a 2-core build machine, also at the shipped size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
runs=21
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift ;;
    --keep) keep=1 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$(cd "$1" && pwd) ;;
  esac
  shift
done
command -v python3 >/dev/null || { echo "wizard_start_bench: python3 is missing" >&2; exit 1; }
for program in quarix-sfx quarix-pack quarix-machine quarix-cmd; do
  [ -x "$build/$program" ] || { echo "wizard_start_bench: $build/$program is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quarix-wizard-bench-XXXXXX")
if [ "$keep" = 0 ]; then trap 'rm -rf "$work"' EXIT; fi

# An installer as the product ships it (stripped stub), with the demo's auxiliary files in
# package 0 and one file in package 1.
mkdir -p "$work/misc" "$work/main/USERDIR"
cp "$root/demo/vorn/misc/"* "$work/misc/"
printf 'x\r\n' > "$work/main/USERDIR/one.txt"
cat > "$work/manifest.toml" <<'TOML'
product = "Bench Product"
version = "1.0"
caption = "Installing Bench Product"
install_root = 'C:\'
picture_width = 100
picture_height = 275

[[package]]
name = "Misc"
folder = "misc"

[[package]]
name = "Main"
folder = "main"
TOML
cp "$build/quarix-sfx" "$work/stub" && strip "$work/stub"
"$build/quarix-pack" build "$work/manifest.toml" -o "$work/setup.exe" --stub "$work/stub" >/dev/null
# The shipped size: 129 files of about 89 KB, half random bytes, half text.
python3 - "$work/main/USERDIR/data" <<'PY'
import os, random, sys
rng = random.Random(7)
os.makedirs(sys.argv[1])
line = b'the quick brown fox jumps over the lazy dog %d\r\n'
for i in range(129):
    with open(os.path.join(sys.argv[1], 'file%03d.bin' % i), 'wb') as f:
        if i % 2:
            f.write(os.urandom(89000))
        else:
            f.write(b''.join(line % rng.randrange(10 ** 9) for _ in range(1900)))
PY
"$build/quarix-pack" build "$work/manifest.toml" -o "$work/shipped.exe" --stub "$work/stub" >/dev/null
"$build/quarix-pack" keygen "$work/key" >/dev/null
"$build/quarix-pack" build "$work/manifest.toml" -o "$work/signed.exe" --stub "$work/stub" \
  --sign "$work/key" >/dev/null
"$build/quarix-machine" init "$work/pristine" >/dev/null
# A display adapter the demo's driver table lists as supported: neither mode shows a message.
printf '00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n' > "$work/pristine/pci.txt"
"$build/quarix-machine" set "$work/pristine" oemhlp pci.txt >/dev/null
printf 'expect 330\nclick 258\n' > "$work/first-page.script"

QUARIX_CMD=$build/quarix-cmd python3 - "$work" "$runs" <<'PY'
import os, shutil, statistics, subprocess, sys, time
work, runs = sys.argv[1], int(sys.argv[2])
machine = os.path.join(work, 'machine')
exe = os.path.join(work, 'setup.exe')
transcript = os.path.join(work, 'transcript')

def fresh_machine():
    shutil.rmtree(machine, ignore_errors=True)
    shutil.copytree(os.path.join(work, 'pristine'), machine, symlinks=True)

def first_page(exe=exe):
    """Process start to "dialog 330" in the transcript; the whole run must end with 0."""
    if os.path.exists(transcript):
        os.remove(transcript)
    env = dict(os.environ, QUARIX_MACHINE=machine,
               QUARIX_DISPLAY='script:' + os.path.join(work, 'first-page.script'),
               QUARIX_TRANSCRIPT=transcript)
    start = time.perf_counter()
    child = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL)
    shown = None
    while shown is None:
        try:
            with open(transcript, 'rb') as f:
                if b'\ndialog 330 ' in b'\n' + f.read():
                    shown = time.perf_counter() - start
                    break
        except FileNotFoundError:
            pass
        if child.poll() is not None:
            break
        time.sleep(0.0002)
    if child.wait() != 0 or shown is None:
        sys.exit('the wizard did not show its first page and end normally')
    return shown

def unattended():
    env = dict(os.environ, QUARIX_MACHINE=machine, QUARIX_DISPLAY='none')
    start = time.perf_counter()
    status = subprocess.run([exe, '/U'], env=env, stdout=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit('the unattended run failed with %d' % status)
    return elapsed

shipped = os.path.join(work, 'shipped.exe')
signed = os.path.join(work, 'signed.exe')
measures = (('first page', first_page), ('unattended', unattended),
            ('first page, shipped size', lambda: first_page(shipped)),
            ('first page, shipped size, signed', lambda: first_page(signed)))
times = {name: [] for name, _ in measures}
for run in range(runs + 1):  # the first round warms the caches and is not counted
    for name, measure in measures:
        fresh_machine()
        subprocess.run(['sync'])
        elapsed = measure()
        if run > 0:
            times[name].append(elapsed)
median = {name: statistics.median(t) for name, t in times.items()}
for name in times:
    print('  %-32s median %7.1f ms  (min %7.1f, max %7.1f)' % (
        name, median[name] * 1000, min(times[name]) * 1000, max(times[name]) * 1000))
print('  ratio first page / one-file unattended run: %.3f   (medians of %d runs)' % (
    median['first page'] / median['unattended'], runs))
for name in ('first page', 'first page, shipped size', 'first page, shipped size, signed'):
    print('  target: %s within 150 ms: %s' % (name, 'met' if median[name] <= 0.150 else 'NOT met'))
PY
