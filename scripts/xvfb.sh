#!/usr/bin/env bash
# Starts or stops the virtual X server that the x11 display's tests use.
#   scripts/xvfb.sh start STATEDIR   starts Xvfb on a free display (1024x768, 24 bits), waits
#                                    until it answers, prints its name (":93") and keeps its
#                                    pid in STATEDIR/xvfb.pid
#   scripts/xvfb.sh stop STATEDIR    stops the server started with that STATEDIR
# Exits non-zero when Xvfb cannot be started or does not answer within 10 seconds.
set -euo pipefail
command=${1:-}
state=${2:-}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATEDIR" >&2
  exit 2
fi
pidfile=$state/xvfb.pid

case "$command" in
  start)
    mkdir -p "$state"
    # A display number whose socket and lock file are free.
    number=
    for n in $(seq 90 199); do
      if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        number=$n
        break
      fi
    done
    if [ -z "$number" ]; then
      echo "xvfb.sh: no free X display number between :90 and :199" >&2
      exit 1
    fi
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >"$state/xvfb.log" 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 100); do
      if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo ":$number"
        exit 0
      fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    echo "xvfb.sh: Xvfb :$number did not start (see $state/xvfb.log)" >&2
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile"
    fi
    ;;
  *)
    echo "usage: $0 start|stop STATEDIR" >&2
    exit 2
    ;;
esac
