#!/usr/bin/env bash
# Screenshots of the demo installer's wizard in real windows: every page the demo reaches, the
# finish page after a cancelled run, the product description viewer, a message box and the
# overwrite prompt, as PNG files in docs/
# (or the folder given). The wizard runs on a virtual X server of its own (scripts/xvfb.sh) and
# is driven with the keyboard through xdotool; the transcript tells which dialog is up and
# which control has the focus, so no step depends on timing.
#
#   scripts/screenshots.sh [DIR]    DIR: where the PNG files go (default docs/)
#
# QUARIX_BUILD: build folder (default build/). Exits non-zero when a build step fails or a
# window does not come within ten seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARIX_BUILD:-$root/build}
out=${1:-$root/docs}

"$root/scripts/deps.sh"
buildlog=$(mktemp)
work=$(mktemp -d)
xstate=$work/xvfb
installer_pid=
cleanup() {
  if [ -n "$installer_pid" ]; then kill "$installer_pid" 2>/dev/null || true; fi
  "$root/scripts/xvfb.sh" stop "$xstate"
  rm -rf "$work" "$buildlog"
}
trap cleanup EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --target quarix-machine quarix-cmd quarix_demo quarix_x11 \
         -j"$(nproc)"; } >"$buildlog" 2>&1; then
  cat "$buildlog" >&2
  echo "screenshots.sh: the build failed" >&2
  exit 1
fi
mkdir -p "$out"
DISPLAY=$("$root/scripts/xvfb.sh" start "$xstate")
export DISPLAY

caption="Installing Marowin VORN Graphics"
transcript=$work/transcript.txt
fail() {
  echo "screenshots.sh: $*" >&2
  if [ -f "$transcript" ]; then
    echo "--- transcript ---" >&2
    tail -n 20 "$transcript" >&2
  fi
  exit 1
}

# ---- Waiting on the transcript ----------------------------------------------

lines() { if [ -f "$transcript" ]; then wc -l < "$transcript"; else echo 0; fi; }
# The number of the first transcript line after line FROM that starts with TEXT (ten seconds).
wait_line() {
  local text=$1 from=$2 n
  for _ in $(seq 200); do
    if [ -f "$transcript" ]; then
      n=$(awk -v from="$from" -v text="$text" \
        'NR > from && substr($0, 1, length(text)) == text { print NR; exit }' "$transcript")
      if [ -n "$n" ]; then echo "$n"; return 0; fi
    fi
    sleep 0.05
  done
  fail "no \"$text\" in the transcript"
}
last_focus() { grep '^focus ' "$transcript" | tail -n 1 || true; }

# ---- Windows ----------------------------------------------------------------

# Every dialog and message box is an X window of its own, all with the caption as their title;
# the x11 display names their kind in WM_CLASS: "dialog-330", "message-box", "frame".
window=
# The visible window of KIND becomes the current one and gets the keyboard.
use_window() {
  local kind=$1 ids
  for _ in $(seq 200); do
    ids=$(xdotool search --onlyvisible --classname "^$kind\$" 2>/dev/null || true)
    if [ -n "$ids" ] && [ "$(echo "$ids" | wc -l)" = 1 ]; then
      window=$ids
      xdotool windowfocus --sync "$window"
      return 0
    fi
    sleep 0.05
  done
  fail "no window $kind"
}
# Waits for dialog ID (or "msgbox") after transcript line FROM, its window, and the display's
# first focus in it.
page() {
  local what=$1 from=$2 at
  if [ "$what" = msgbox ]; then
    at=$(wait_line "msgbox [" "$from")
    use_window message-box
  else
    at=$(wait_line "dialog $what [" "$from")
    use_window "dialog-$what"
  fi
  wait_line "focus " "$at" >/dev/null
}
# Presses KEY until control ID has the focus.
focus_on() {
  local id=$1 key=$2 n
  for _ in $(seq 12); do
    if [ "$(last_focus)" = "focus $id" ]; then return 0; fi
    n=$(lines)
    xdotool key --clearmodifiers "$key"
    wait_line "focus " "$n" >/dev/null
  done
  fail "$key does not reach control $id"
}
press() {
  focus_on "$1" "${2:-Tab}"
  xdotool key --clearmodifiers space
}
# The screen's area of the current window, with any window over it, as NAME.png: taken again
# until two takes agree, so that the display has drawn what the transcript has said.
shot() {
  local geometry X Y WIDTH HEIGHT area
  geometry=$(xdotool getwindowgeometry --shell "$window") || fail "window $window is gone"
  eval "$geometry"
  area="${WIDTH}x${HEIGHT}+${X}+${Y}"
  import -window root -crop "$area" +repage -define png:exclude-chunks=date,time "$work/take.png"
  for _ in $(seq 50); do
    import -window root -crop "$area" +repage -define png:exclude-chunks=date,time "$work/again.png"
    if cmp -s "$work/take.png" "$work/again.png"; then break; fi
    mv "$work/again.png" "$work/take.png"
  done
  mv "$work/take.png" "$out/$1.png"
  echo "$out/$1.png"
}

# ---- The machine ------------------------------------------------------------

machine=$work/machine
"$build/quarix-machine" init "$machine" --os warp4 --fixpak 15 --drives CD >/dev/null
"$build/quarix-machine" set "$machine" ftpapi yes
"$build/quarix-machine" set "$machine" free.C 500
"$build/quarix-machine" set "$machine" free.D 300
start() {
  rm -f "$transcript"
  QUARIX_MACHINE=$machine QUARIX_DISPLAY=x11 QUARIX_TRANSCRIPT=$transcript \
    QUARIX_CMD=${QUARIX_CMD:-$build/quarix-cmd} "$build/demo/vorn-setup.exe" \
    >"$work/installer.out" 2>&1 &
  installer_pid=$!
}
# Waits for the installer to end with exit code EXPECTED (default 0).
finish() {
  local expected=${1:-0} code=0
  wait "$installer_pid" || code=$?
  installer_pid=
  [ "$code" = "$expected" ] || fail "the installer ended with $code: $(cat "$work/installer.out")"
}

# ---- A message box: no PCI display adapter ----------------------------------

"$build/quarix-machine" set "$machine" oemhlp none
start
page msgbox 0
shot message-box
n=$(lines)
xdotool key --clearmodifiers Return
page 330 "$n"
press 258  # Exit Installation: the wizard ends at once
finish

# ---- The pages, Custom installation -----------------------------------------

cat > "$machine/pci.txt" <<'PCI'
00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0
PCI
"$build/quarix-machine" set "$machine" oemhlp pci.txt
# Files newer than the package's: the overwrite prompt comes while the progress bar is on its
# way.
mkdir -p "$machine/C/VORN"
printf 'mine\r\n' > "$machine/C/VORN/vxoption.exe"
touch -d '+1 year' "$machine/C/VORN/vxoption.exe"
# The setup command says that it has started, then waits until the screenshot of the progress
# page is taken.
release=$work/release held=$work/held
cat > "$work/cmd" <<HOLD
#!/bin/sh
touch "$held"
while [ ! -e "$release" ]; do sleep 0.05; done
exec "$build/quarix-cmd" "\$@"
HOLD
chmod +x "$work/cmd"
QUARIX_CMD=$work/cmd start

page 330 0
shot wizard-330-welcome
n=$(lines)
press 359
wait_line "window " "$n" >/dev/null
use_window frame
viewer=$window
shot text-viewer
# A double click on the system menu closes the viewer.
xdotool mousemove --window "$viewer" 10 10 click --repeat 2 --delay 80 1
n=$(lines)
use_window dialog-330
press 371
page 331 "$n"
press 361
wait_line "focus 361" "$n" >/dev/null
shot wizard-331-licence
n=$(lines)
press 371
page 332 "$n"
shot wizard-332-update-check
focus_on 362 Tab
xdotool key --clearmodifiers Down  # 363: continue without checking
n=$(lines)
press 371
page 336 "$n"
focus_on 362 Tab
xdotool key --clearmodifiers Down  # 363: Custom
shot wizard-336-type
n=$(lines)
press 371
page 337 "$n"
shot wizard-337-destination
n=$(lines)
# Backwards: the entry field takes the listed folder when it gets the focus.
press 371 shift+Tab
page 338 "$n"
shot wizard-338-driver-options
n=$(lines)
press 371
page 339 "$n"
shot wizard-339-ready
n=$(lines)
press 371
# The overwrite prompt may come before the progress page has its focus.
wait_line "dialog 340 [" "$n" >/dev/null
use_window dialog-340
progress=$window
page 269 "$n"
window=$progress
shot overwrite-prompt
use_window dialog-269
n=$(lines)
xdotool key --clearmodifiers n  # No: the newer file stays
wait_line "dismiss 269" "$n" >/dev/null
# The extraction is over once the setup command has started; it waits for the screenshot.
for _ in $(seq 200); do
  [ -e "$held" ] && break
  sleep 0.05
done
[ -e "$held" ] || fail "the setup command did not start"
window=$progress
shot wizard-340-progress
touch "$release"
page 341 "$n"
shot wizard-341-finish
n=$(lines)
focus_on 362 Tab
xdotool key --clearmodifiers Down  # 368: reboot later
press 371
finish

# ---- The finish page after a cancelled run ----------------------------------

# The newer file is still there: Cancel at its prompt aborts an Express installation, and the
# clean-up removes what the run had copied.
start
page 330 0
n=$(lines)
press 371
page 331 "$n"
press 361
wait_line "focus 361" "$n" >/dev/null
n=$(lines)
press 371
page 332 "$n"
focus_on 362 Tab
xdotool key --clearmodifiers Down  # 363: continue without checking
n=$(lines)
press 371
page 336 "$n"
n=$(lines)
press 371  # Express
page 339 "$n"
n=$(lines)
press 371
wait_line "dialog 269 [" "$n" >/dev/null
use_window dialog-269
n=$(lines)
xdotool key --clearmodifiers c  # Cancel
page msgbox "$n"  # User aborted installation!
n=$(lines)
xdotool key --clearmodifiers Return
page msgbox "$n"  # Do you wish to delete the files that were already copied?
n=$(lines)
xdotool key --clearmodifiers Return  # Yes
page 341 "$n"
shot wizard-341-cancelled
focus_on 362 Tab
xdotool key --clearmodifiers Down  # 368: reboot later
press 371
finish 5
echo "screenshots.sh: done"
