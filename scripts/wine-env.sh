#!/usr/bin/env bash
# Brings up (start) or tears down (stop) what the Windows build's tests run in: an Xvfb
# display, a private Wine prefix booted once, and a persistent wineserver so that every
# further program start is cheap. Usage: scripts/wine-env.sh start|stop
set -euo pipefail
source "$(dirname "$0")/wine-defaults.sh"
pidfile="$WINEPREFIX.xvfb.pid"
lock="/tmp/.X$KORVANE_XVFB_DISPLAY-lock"

xvfb_running() {
  [ -f "$lock" ] && kill -0 "$(tr -d ' ' < "$lock")" 2>/dev/null
}

case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    if ! xvfb_running; then
      rm -f "$lock" "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY"
      Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$pidfile"
      for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY" ] && break; sleep 0.1; done
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Booting Wine prefix $WINEPREFIX"
      timeout 300 wineboot -i >/dev/null 2>&1 || true
    fi
    wineserver -p >/dev/null 2>&1 || true
    # The first program start of a session brings up Wine's services; let that happen here
    # rather than inside a test's time limit.
    timeout 300 wine cmd /c exit >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; rm -f "$pidfile"; fi
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
