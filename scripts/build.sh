#!/usr/bin/env bash
# Configures and builds the given presets (default: native windows i686); with
# KORVANE_BUILD_TARGETS set, only those targets (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ "${KORVANE_WERROR:-OFF}" = "ON" ] && extra+=(-DKORVANE_WERROR=ON)
targets=()
[ -n "${KORVANE_BUILD_TARGETS:-}" ] && targets=(--target ${KORVANE_BUILD_TARGETS})
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native windows i686)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" "${extra[@]}" >/dev/null
  cmake --build --preset "$preset" -j "${KORVANE_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
done
