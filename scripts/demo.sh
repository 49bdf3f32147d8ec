#!/usr/bin/env bash
# Builds the demo installer, checks it with quarix-pack verify (its integrity record and
# every entry), installs it unattended on a fresh demo machine and shows what the
# installation did: the files of drive C:, the install log section, the CONFIG.SYS changes
# and the desktop objects. The installer's own output comes last.
#
#   scripts/demo.sh            unattended (/U)
#   scripts/demo.sh --wizard   the wizard instead, from welcome to finish, driven by a
#                              script on the headless display; its transcript comes first
#                              (every page shown, text set, button enabled or disabled,
#                              message box and script action), so the pages can be followed
#                              without X11
#
# QUARIX_BUILD: build folder (default build/). QUARIX_DEMO_PCI: "fixture" (default: a PCI
# bus with a display adapter the demo driver table supports) or "host" (this machine's bus).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARIX_BUILD:-$root/build}
pci=${QUARIX_DEMO_PCI:-fixture}
wizard=0
for arg in "$@"; do
  case "$arg" in
    --wizard) wizard=1 ;;
    *) echo "usage: demo.sh [--wizard]" >&2; exit 2 ;;
  esac
done

"$root/scripts/deps.sh"
# Only the programs the demo needs (the setup command file runs in quarix-cmd); the
# build's messages are shown when it fails.
buildlog=$(mktemp)
trap 'rm -f "$buildlog"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --target quarix-machine quarix-cmd quarix_demo -j"$(nproc)"; } >"$buildlog" 2>&1; then
  cat "$buildlog" >&2
  echo "demo.sh: the build failed" >&2
  exit 1
fi

machine=$build/demo-machine
installer=$build/demo/vorn-setup.exe
rm -rf "$machine"
"$build/quarix-machine" init "$machine" --os warp4 --fixpak 15 --drives CD >/dev/null
if [ "$pci" = fixture ]; then
  # A host bridge and a Marowin VORN 3D 1000 (5A3E:0101, listed as supported in the demo
  # driver table) with I/O and memory decoding enabled.
  cat > "$machine/pci.txt" <<'PCI'
# bus:dev.fn  configuration words 0x00 .. 0x3C
00:00.0 12378086 02000006 06000001 00000000 0 0 0 0 0 0 0 0 0 0 0 0
00:02.0 01015a3e 02000007 03000001 00000000 0 0 0 0 0 0 0 0 0 0 0 0
PCI
  "$build/quarix-machine" set "$machine" oemhlp pci.txt
else
  "$build/quarix-machine" set "$machine" oemhlp host
fi

section() { printf '\n=== %s ===\n' "$1"; }

section "Demo installer (quarix-pack verify: integrity record, signature, every entry)"
"$build/quarix-pack" verify "$installer"

section "Demo machine"
"$build/quarix-machine" show "$machine"

# The installation runs first; its output is kept and shown at the end.
if [ "$wizard" = 1 ]; then
  # The maker's FTP server for the update check: the tests' server (testing/ftp_server.py,
  # Debian's python3-pyftpdlib) on 127.0.0.1, offering a newer release.
  ftproot=$build/demo-ftp
  rm -rf "$ftproot"
  mkdir -p "$ftproot/update"
  printf '%s\r\n' "version=7.2.0" "date=2026-03-01" "location1=ftp://ftp.marowin.com/vorn" \
    "location2=ftp://mirror1.marowin.com/vorn" "location3=ftp://mirror2.marowin.com/vorn" \
    "location4=ftp://mirror3.marowin.com/vorn" > "$ftproot/update/zudar2.idu"
  coproc FTPSERVER { exec /usr/bin/python3 "$root/testing/ftp_server.py" "$ftproot" \
    "$build/demo-ftp.log" 2>/dev/null; }
  trap 'rm -f "$buildlog"; kill "$FTPSERVER_PID" 2>/dev/null || true' EXIT
  if ! read -r -t 10 port <&"${FTPSERVER[0]}"; then
    echo "demo.sh: the FTP server did not start" >&2
    exit 1
  fi
  "$build/quarix-machine" set "$machine" update.server "127.0.0.1:$port"
  # The user's part, one action a line (display/script.h): the release notes opened and
  # closed, the licence accepted, the update check made (a newer release is offered, and the
  # current version kept), a custom installation into C:\VORN after a look around the
  # destination page, the driver activated, reboot later.
  script=$build/demo-wizard.script
  transcript=$build/demo-wizard.transcript
  cat > "$script" <<'SCRIPT'
expect 330
click 359
close readme.txt
expect 330
click 371
expect 331
check 361 1
click 371
expect 332
check 362 1
click 371
expect 334
check 363 1
click 371
expect 336
check 363 1
click 371
expect 337
open 366 OS2
open 366 ..
type 367 C:\VORN
click 371
expect 338
check 362 1
click 371
expect 339
click 371
expect 341
check 368 1
click 371
SCRIPT
  rm -f "$transcript"
  set +e
  output=$(QUARIX_MACHINE="$machine" QUARIX_DISPLAY="script:$script" \
    QUARIX_TRANSCRIPT="$transcript" "$installer" 2>&1)
  status=$?
  set -e
  section "Wizard transcript (QUARIX_TRANSCRIPT, script $script)"
  # The progress slider's moves are folded into one line.
  awk '/^arm 369 / { if (!arms) first = $3; last = $3; arms++; next }
       arms { printf "arm 369 %s .. %s (%d moves)\n", first, last, arms; arms = 0 }
       { print }
       END { if (arms) printf "arm 369 %s .. %s (%d moves)\n", first, last, arms }' \
    "$transcript"
else
  set +e
  output=$(QUARIX_MACHINE="$machine" QUARIX_DISPLAY=none "$installer" /U 2>&1)
  status=$?
  set -e
fi

section "Files on drive C: after the installation"
(cd "$machine/C" && find . -mindepth 1 | LC_ALL=C sort | sed -e 's|^\./||' -e 's|[^/]*/|  |g')

section "Install log section (C:\\OS2\\INSTALL\\QUARIX.LOG)"
if [ -f "$machine/C/OS2/INSTALL/QUARIX.LOG" ]; then
  tr -d '\r' < "$machine/C/OS2/INSTALL/QUARIX.LOG" |
    awk '/^\[/ { section = "" } { section = section $0 "\n" } END { printf "%s", section }'
else
  echo "(no install log)"
fi

section "CONFIG.SYS changes (CONFIG.QEB -> CONFIG.SYS)"
if [ -f "$machine/C/CONFIG.QEB" ]; then
  diff -u --label CONFIG.QEB --label CONFIG.SYS \
    <(tr -d '\r' < "$machine/C/CONFIG.QEB") <(tr -d '\r' < "$machine/C/CONFIG.SYS") || true
else
  echo "(no backup CONFIG.QEB: the run did not get that far)"
fi

section "Desktop objects (quarix-machine desktop)"
"$build/quarix-machine" desktop "$machine"

if [ "$wizard" = 1 ]; then
  section "Installer output (vorn-setup.exe in wizard mode, exit code $status)"
  [ -n "$output" ] || output="(none: in wizard mode every message is a message box)"
else
  section "Installer output (vorn-setup.exe /U, exit code $status)"
fi
printf '%s\n' "$output"
exit "$status"
