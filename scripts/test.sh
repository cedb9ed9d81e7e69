#!/usr/bin/env bash
# Runs every test of the builds: the native build (with the sanitizers), the Windows x86-64 build
# under Wine, and the i686 build's unit tests and one start of its Korvane.exe to the main frame
# under 32-bit Wine. Builds what the tests need (the i686 build only its test programs and the
# launcher), brings up Xvfb and Wine once for all Windows tests, and runs CTest in each tree.
# The packages come first: bash scripts/install-deps.sh (CI runs it before this script).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/build.sh native windows || exit 1
KORVANE_BUILD_TARGETS="Korvane korvane-probe korvane-publish korvane_unit_programs" bash scripts/build.sh i686 || exit 1

bash scripts/wine-env.sh start
trap 'bash scripts/wine-env.sh stop' EXIT

presets=(native windows)
# The i686 build's tests need the 32-bit Wine (scripts/install-deps.sh installs it where the
# machine can run 32-bit programs).
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  presets+=(i686)
else
  echo "== tests: i686 skipped: no 32-bit Wine (/usr/lib/wine/wine) runs on this machine"
fi
status=0
for preset in "${presets[@]}"; do
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "Screenshots of the end-to-end tests: build/windows/screenshots/"
exit $status
