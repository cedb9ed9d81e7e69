#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-defaults.sh"
exec wine "$@"
