#!/usr/bin/env bash
# Runs every test of both builds: installs what is missing, builds the native, Windows and
# i686 presets, brings up Xvfb and Wine for the Windows tests, and runs CTest in both trees.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh native windows i686 || exit 1

bash scripts/wine-env.sh start
trap 'bash scripts/wine-env.sh stop' EXIT

status=0
for preset in native windows; do
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$(nproc)" || status=1
done
echo "Screenshots of the end-to-end tests: build/windows/screenshots/"
exit $status
