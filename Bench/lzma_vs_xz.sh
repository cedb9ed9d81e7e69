#!/bin/sh
# Sets Lzma86Unpack against `xz -d --format=lzma` (one thread) on one and the same LZMA stream:
# xz packs a sample of system binaries, both decode it, and the ratio of speeds is printed.
# usage: Bench/lzma_vs_xz.sh <build dir of the release preset>
set -eu
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +100k 2>/dev/null | sort | head -n 400 |
    xargs cat | head -c 67108864 > "$work/sample.bin"
size=$(stat -c %s "$work/sample.bin")
xz --format=lzma -6 -T1 -c "$work/sample.bin" > "$work/sample.lzma"
best=""
for _ in 1 2 3; do
    start=$(date +%s.%N)
    xz -d --format=lzma -T1 -c "$work/sample.lzma" > /dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
xz_mbs=$(echo "$size / $best / 1000000" | bc -l)
ours=$(KORVANE_BENCH_LZMA="$work/sample.lzma" KORVANE_BENCH_LZMA_SIZE=$size \
    "$build/Bench/Lzma86Bench" --benchmark_format=csv 2>/dev/null | grep '^"BM_' )
echo "sample: $size bytes, packed $(stat -c %s "$work/sample.lzma") bytes"
printf 'xz -d --format=lzma: %.1f MB/s\n' "$xz_mbs"
echo "$ours" | while IFS=, read -r name iterations real cpu unit bytes rest; do
    mbs=$(echo "$bytes / 1000000" | bc -l)
    printf '%s: %.1f MB/s, %.2f x xz\n' "$name" "$mbs" "$(echo "$mbs / $xz_mbs" | bc -l)"
done
