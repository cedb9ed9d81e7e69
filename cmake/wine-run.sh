#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
: "${KORVANE_WINEPREFIX:=${TMPDIR:-/tmp}/korvane-wine}"
export WINEPREFIX="$KORVANE_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY="${DISPLAY:-:${KORVANE_XVFB_DISPLAY:-77}}"
exec wine "$@"
