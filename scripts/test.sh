#!/usr/bin/env bash
# Runs every test of the builds: the native build (with the sanitizers), the Windows x86-64 build
# under Wine, and the i686 build's unit tests and one start of its Korvane.exe to the main frame
# under 32-bit Wine. Builds what the tests need (the i686 build only its test programs and the
# launcher), brings up Xvfb and Wine once for all Windows tests, and runs CTest in each tree.
# The packages come first: bash scripts/install-deps.sh (CI runs it before this script).
#
# Every phase says how long it took ("== time: ..."), and after each CTest run
# scripts/test-times.py says where that run's time went. The phases run one after another: the
# end-to-end tests wait on a shared display and prefix, and a build beside them on a machine with
# few processors makes them slower rather than the run shorter.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
run_start=$SECONDS

# timed <phase> <command...>: runs the command and says how long it took and how it ended.
timed() {
  local phase=$1 began=$SECONDS status
  shift
  "$@"
  status=$?
  echo "== time: $phase $((SECONDS - began)) s (exit $status, at $((SECONDS - run_start)) s)"
  return $status
}

timed "build native and windows" bash scripts/build.sh native windows || exit 1
timed "build i686" env KORVANE_BUILD_TARGETS="Korvane korvane-probe korvane-publish korvane_unit_programs" \
  bash scripts/build.sh i686 || exit 1

timed "wine-env start" bash scripts/wine-env.sh start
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
  timed "tests $preset" ctest --preset "$preset" -j "$jobs" || status=1
  python3 scripts/test-times.py "build/$preset" --top 8 || true
done
echo "Screenshots of the end-to-end tests: build/windows/screenshots/"
echo "== time: whole run $((SECONDS - run_start)) s"
exit $status
