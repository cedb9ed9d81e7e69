#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each one for a short, bounded time
# from seed corpora made at run time in the build tree. Exits non-zero when any target crashes,
# leaks, times out or breaks one of its properties, and says where the failing input was saved.
#
# usage: scripts/fuzz.sh [target...]        (default: every Fuzz* target)
# env:   KORVANE_FUZZ_SECONDS (15 per target), KORVANE_FUZZ_RSS_MB (768), KORVANE_FUZZ_JOBS (nproc)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${KORVANE_FUZZ_SECONDS:-15}"
rss_mb="${KORVANE_FUZZ_RSS_MB:-768}"
jobs="${KORVANE_FUZZ_JOBS:-$(nproc)}"
build=build/fuzz

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (Debian package clang)" >&2; exit 1; }
echo "== build fuzz"
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$jobs" --target korvane_fuzz_targets || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/Tests/Fuzz/Fuzz*; do
    [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets were built" >&2; exit 1; }

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
python3 Tests/Fuzz/make_seeds.py "$seeds" || exit 1

status=0
summary=()
for target in "${targets[@]}"; do
  exe="$build/Tests/Fuzz/$target"
  corpus="$build/fuzz-corpus/$target"
  crashes="$build/fuzz-crashes/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  [ -d "$seeds/$target" ] && cp -n "$seeds/$target"/* "$corpus"/ 2>/dev/null
  echo "== fuzz $target (${seconds}s)"
  # The corpus folder collects what the run finds; the seed folder is read only.
  "$exe" "$corpus" -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" \
    -timeout=10 -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  if [ $rc -eq 0 ]; then
    summary+=("$(printf '%-28s ok      runs=%-9s cov=%s' "$target" "${runs:-?}" "${cov:-?}")")
  else
    status=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    summary+=("$(printf '%-28s FAILED  exit=%s input=%s' "$target" "$rc" "${artifact:-none saved}")")
    echo "-- $target failed (exit $rc); log: $log" >&2
    grep -m 1 -A 30 -E '^==[0-9]+==ERROR|property failed|runtime error|ERROR: libFuzzer' "$log" >&2
    [ -n "$artifact" ] && echo "-- replay: $exe $artifact" >&2
  fi
done

echo "== fuzz summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
exit $status
