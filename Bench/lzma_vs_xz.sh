#!/bin/bash
# Sets Lzma86Unpack against `xz -d --format=lzma` (one thread) on one and the same LZMA stream:
# xz packs a sample of system binaries, both decode it, and the speeds and their ratio are
# printed. Both sides are timed in CPU seconds (best of three for xz), so a busy machine
# disturbs the ratio less.
# usage: Bench/lzma_vs_xz.sh [build dir of the release preset]
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +100k 2>/dev/null | sort | head -n 400 |
    { xargs cat 2>/dev/null || true; } | head -c 67108864 > "$work/sample.bin"
size=$(stat -c %s "$work/sample.bin")
xz --format=lzma -6 -T1 -c "$work/sample.bin" > "$work/sample.lzma"
best=""
TIMEFORMAT='%U %S'
for _ in 1 2 3; do
    t=$( { time xz -d --format=lzma -T1 -c "$work/sample.lzma" > /dev/null; } 2>&1 | awk '{print $1 + $2}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
done
xz_mbs=$(awk -v s="$size" -v t="$best" 'BEGIN { printf "%.1f", s / t / 1e6 }')
echo "sample: $size bytes of system binaries, packed by xz -6 to $(stat -c %s "$work/sample.lzma") bytes"
echo "xz -d --format=lzma -T1: $xz_mbs MB/s"
KORVANE_BENCH_LZMA="$work/sample.lzma" KORVANE_BENCH_LZMA_SIZE=$size \
    "$build/Bench/Lzma86Bench" --benchmark_format=csv 2>/dev/null | grep '^"BM_' |
    awk -F, -v xz="$xz_mbs" '{ gsub(/"/, "", $1); mbs = $6 / 1e6;
        printf "%s: %.1f MB/s, %.2f x xz\n", $1, mbs, mbs / xz }'
