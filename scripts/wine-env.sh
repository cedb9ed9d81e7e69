#!/usr/bin/env bash
# Brings up (start) or tears down (stop) what the Windows build's tests run in: an Xvfb
# display, a private Wine prefix booted once, and a persistent wineserver so that every
# further program start is cheap. Source-free: call as `scripts/wine-env.sh start|stop`.
set -euo pipefail
: "${KORVANE_WINEPREFIX:=${TMPDIR:-/tmp}/korvane-wine}"
: "${KORVANE_XVFB_DISPLAY:=77}"
export WINEPREFIX="$KORVANE_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=":$KORVANE_XVFB_DISPLAY"
pidfile="$WINEPREFIX.xvfb.pid"

case "${1:-}" in
  start)
    if ! [ -e "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY" ]; then
      Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$pidfile"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY" ] && break; sleep 0.1; done
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Booting Wine prefix $WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
    fi
    wineserver -p >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; rm -f "$pidfile"; fi
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
