#!/bin/bash
# Sets our LZMA decoders against `xz -d --format=lzma` (one thread) on one and the same LZMA
# stream: xz packs a sample of system binaries, both decode it, and the speeds and their ratio are
# printed. Both sides are timed in CPU seconds and the median of the runs is taken, so a busy
# machine disturbs the ratio less. Lzma86StreamDecoder is the decoder a full download uses (the
# packed stream fed in pieces, the output handed on in pieces); Lzma86Unpack decodes in memory.
# usage: Bench/lzma_vs_xz.sh [build dir of the release preset] [runs] [--raw]
#   --raw prints one line: sample bytes, xz MB/s, stream decoder MB/s, in-memory unpack MB/s
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
raw=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-lzma.XXXXXX")
trap 'rm -rf "$work"' EXIT
find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +100k 2>/dev/null | sort | head -n 400 |
    { xargs cat 2>/dev/null || true; } | head -c 67108864 > "$work/sample.bin"
size=$(stat -c %s "$work/sample.bin")
xz --format=lzma -6 -T1 -c "$work/sample.bin" > "$work/sample.lzma"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

TIMEFORMAT='%U %S'
xz_seconds=$(for _ in $(seq "$runs"); do
    { time xz -d --format=lzma -T1 -c "$work/sample.lzma" > /dev/null; } 2>&1 | awk '{ print $1 + $2 }'
done | median)
xz_mbs=$(awk -v s="$size" -v t="$xz_seconds" 'BEGIN { printf "%.1f", s / t / 1e6 }')

# Google Benchmark reports bytes per CPU second; the median of the repetitions is kept.
results=$(KORVANE_BENCH_LZMA="$work/sample.lzma" KORVANE_BENCH_LZMA_SIZE=$size \
    "$build/Bench/Lzma86Bench" --benchmark_format=csv --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep '^"BM_' |
    awk -F, -v runs="$runs" '{ gsub(/"/, "", $1); if (runs > 1 && $1 !~ /_median$/) next;
        sub(/_median$/, "", $1); sub(/\/.*/, "", $1); printf "%s %.1f\n", $1, $6 / 1e6 }')
stream_mbs=$(awk '$1 == "BM_Lzma86StreamDecoder" { print $2 }' <<< "$results")
unpack_mbs=$(awk '$1 == "BM_Lzma86Unpack" { print $2 }' <<< "$results")

if [ "$raw" = "--raw" ]; then
    echo "$size $xz_mbs $stream_mbs $unpack_mbs"
    exit 0
fi
echo "sample: $size bytes of system binaries, packed by xz -6 to $(stat -c %s "$work/sample.lzma") bytes"
echo "xz -d --format=lzma -T1: $xz_mbs MB/s (median of $runs, CPU time)"
for name in Lzma86StreamDecoder Lzma86Unpack; do
    mbs=$(awk -v n="BM_$name" '$1 == n { print $2 }' <<< "$results")
    awk -v n="$name" -v m="$mbs" -v x="$xz_mbs" 'BEGIN { printf "%s: %.1f MB/s, %.2f x xz\n", n, m, m / x }'
done
