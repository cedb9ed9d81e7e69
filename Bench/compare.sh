#!/bin/bash
# Sets the update engine against plain tools in one run, on the same data:
#   (a) checking an installed client folder (page-cached) against `xxhsum -H0` over its files
#   (b) a full download of the package from a local nginx against `curl -o`
#   (c) LZMA decoding against `xz -d --format=lzma` on the same stream
#   (d) peak memory of the check and of the full download above the tool's idle footprint
#   (h) one check of a detached signature (SignatureBench) against the check of (a)
# The client is published signed by a publisher made here, and the download pins it.
# Builds what it needs with the release preset, makes its data under build/bench-compare/, and
# stops nginx on exit. Each timing runs several times; the median is reported.
# usage: Bench/compare.sh [--size-mib N] [--runs N] [--port P] [--keep]
set -euo pipefail

size_mib=1024
runs=3
port=${KORVANE_TEST_HTTP_PORT:-18580}
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --size-mib) size_mib=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --port) port=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--size-mib N] [--runs N] [--port P] [--keep]" >&2; exit 2 ;;
    esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/release
scratch=$root/build/bench-compare
publish=$build/Code/Tools/korvane-publish
sync_tool=$build/Code/Tools/korvane-sync
version=1.0

for tool in xxhsum curl xz nginx openssl /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

echo "== building (release preset)"
cmake --preset release -DKORVANE_TEST_HTTP_PORT="$port" > /dev/null
cmake --build --preset release -j8 --target korvane-publish korvane-sync Lzma86Bench SignatureBench > /dev/null

cleanup() {
    scripts/serve.sh stop "$scratch/nginx" 2> /dev/null || true
    if [ "$keep" = 0 ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
rm -rf "$scratch"
mkdir -p "$scratch/client/Data" "$scratch/client/Bin" "$scratch/site" "$scratch/publisher"

# A publisher made here (ECDSA P-256, as a release may use): the client is published signed and
# korvane-sync pins it, so every fetched file is checked against the signed index's SHA-256.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "/CN=bench publisher" \
    -keyout "$scratch/publisher/key.pem" -out "$scratch/publisher/cert.pem" 2> /dev/null
pin=$(openssl x509 -in "$scratch/publisher/cert.pem" -outform DER | sha256sum | cut -c1-64)
signing=(--sign-cert "$scratch/publisher/cert.pem" --sign-key "$scratch/publisher/key.pem")

# 32 files: half random (what compression cannot shrink), half base64 text (compressible).
echo "== generating a ${size_mib} MiB client folder"
files=32
file_bytes=$((size_mib * 1048576 / files))
for i in $(seq -w 1 $((files / 2))); do
    head -c "$file_bytes" /dev/urandom > "$scratch/client/Data/texture$i.bin"
    head -c $((file_bytes * 3 / 4)) /dev/urandom | base64 -w 76 > "$scratch/client/Bin/script$i.txt"
    truncate -s "$file_bytes" "$scratch/client/Bin/script$i.txt"
done

# Stored entries: packing a GiB at LZMA level 9 takes far too long for a benchmark; the LZMA
# decoder is measured on its own in (c).
echo "== publishing (stored entries)"
"$publish" client --source "$scratch/client" --version "$version" --out "$scratch/site" --store "${signing[@]}" > /dev/null 2>&1
"$publish" versions --out "$scratch/site" --default "$version" "${signing[@]}" > /dev/null
package=$scratch/site/Startup$version.pkg
package_bytes=$(stat -c %s "$package")

scripts/serve.sh start "$scratch/site" "$port" "$scratch/nginx"
url=http://127.0.0.1:$port

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
warm() { find "$@" -type f -exec cat {} + > /dev/null; }

# Runs a command, appending "seconds peak-KiB" to the file named first; its output goes to
# $scratch/last.out. The command must succeed.
timed() {
    local record=$1; shift
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$scratch/rss" "$@" > "$scratch/last.out" 2>&1 ||
        { echo "failed: $*" >&2; cat "$scratch/last.out" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(tail -n 1 "$scratch/rss")" >> "$record"
}
col() { awk -v c="$2" '{ print $c }' "$1" | median; }

launcher=$scratch/launcher
echo "== (b) full download, $runs runs each (curl and korvane-sync alternate)"
warm "$package"
for _ in $(seq "$runs"); do
    rm -f "$scratch/curl.pkg"; sync
    timed "$scratch/curl.times" curl -sS -o "$scratch/curl.pkg" "$url/Startup$version.pkg"
    rm -rf "$launcher"; sync
    timed "$scratch/sync.times" "$sync_tool" --server "$url/" --sid "" --dir "$launcher" --publisher "$pin"
    # A pinned download of a client published with its chunk file fetches the chunks instead of
    # the package, and prints no package fetch time: then (b) shows the whole run.
    { grep -o 'package fetched: [0-9]* bytes in [0-9.]* s' "$scratch/last.out" || true; } | awk '{ print $6 }' >> "$scratch/fetch.times"
    { grep -o 'entries written in [0-9.]* s' "$scratch/last.out" || true; } | awk '{ print $4 }' >> "$scratch/unpack.times"
done
cmp -s "$scratch/curl.pkg" "$package" || { echo "curl fetched a different package" >&2; exit 1; }
rm -f "$scratch/curl.pkg"

echo "== (a) checking the installed client, $runs runs each"
# The files the manifest lists (the client folder also holds the launcher's lock file).
client_files=$(cd "$scratch/client" && find . -type f | sort | sed "s|^\./|$launcher/Publish/|")
client_bytes=$(cat $client_files | wc -c)
warm "$launcher/Publish"
for _ in $(seq "$runs"); do
    timed "$scratch/xxh.times" xxhsum -H0 $client_files
    timed "$scratch/check.times" "$sync_tool" --local --force-version "$version" --dir "$launcher"
done

echo "== idle footprint"
for _ in $(seq "$runs"); do
    mkdir -p "$scratch/idle"
    timed "$scratch/idle.times" sh -c "'$sync_tool' --local --force-version $version --dir '$scratch/idle' || [ \$? = 4 ]"
done

echo "== (h) one signature check"
# The median of the repetitions' own rows (the benchmark adds no aggregate rows to a single run).
KORVANE_BENCH_SIGN_CERT=$scratch/publisher/cert.pem KORVANE_BENCH_SIGN_KEY=$scratch/publisher/key.pem \
    KORVANE_BENCH_SIGN_PIN=$pin "$build/Bench/SignatureBench" --benchmark_filter='/200$' \
    --benchmark_repetitions="$runs" --benchmark_format=csv > "$scratch/signature.csv" 2> "$scratch/signature.err" ||
    { cat "$scratch/signature.err" >&2; exit 1; }
awk -F, '$1 == "\"BM_VerifyDetachedSignature/200\"" && $5 == "us" { print $3 }' "$scratch/signature.csv" > "$scratch/signature.times"
[ -s "$scratch/signature.times" ] ||
    { echo "no timed signature check in the benchmark's output:" >&2; cat "$scratch/signature.csv" "$scratch/signature.err" >&2; exit 1; }
signature_us=$(median < "$scratch/signature.times")

echo "== (c) LZMA decoding against xz"
read -r lzma_bytes xz_mbs stream_mbs unpack_mbs < <(Bench/lzma_vs_xz.sh "$build" "$runs" --raw)

gb() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.2f", b / t / 1e9 }'; }
check_s=$(col "$scratch/check.times" 1); xxh_s=$(col "$scratch/xxh.times" 1)
curl_s=$(col "$scratch/curl.times" 1); sync_s=$(col "$scratch/sync.times" 1)
fetch_s=$sync_s; unpack_s=n/a
[ -s "$scratch/fetch.times" ] && fetch_s=$(median < "$scratch/fetch.times")
[ -s "$scratch/unpack.times" ] && unpack_s=$(median < "$scratch/unpack.times")
idle_kb=$(col "$scratch/idle.times" 2)
check_kb=$(col "$scratch/check.times" 2); sync_kb=$(col "$scratch/sync.times" 2)
xxh_kb=$(col "$scratch/xxh.times" 2); curl_kb=$(col "$scratch/curl.times" 2)
# The package holds stored entries only, so no LZMA dictionary is added to the budget.
budget_kb=$((64 * 1024))

echo
echo "Load while measuring: $(uptime | sed 's/.*load average/load average/') on $(nproc) processors"
echo "Client: $(echo "$client_files" | wc -l) files, $client_bytes bytes; package $package_bytes bytes (stored entries);"
echo "medians of $runs runs; a ratio above 1 means we are faster (for memory: below 1 is within budget)."
echo
printf '%-58s %12s %12s %8s  %s\n' "measure" "ours" "reference" "ratio" "goal"
printf '%-58s %10.3f s %10.3f s %8s  %s\n' "(a) check installed files vs xxhsum -H0 (GB/s $(gb "$client_bytes" "$check_s") / $(gb "$client_bytes" "$xxh_s"))" \
    "$check_s" "$xxh_s" "$(ratio "$xxh_s" "$check_s")" ">= 3"
printf '%-58s %10.3f s %10.3f s %8s  %s\n' "(b) package fetch to disk vs curl -o (GB/s $(gb "$package_bytes" "$fetch_s") / $(gb "$package_bytes" "$curl_s"))" \
    "$fetch_s" "$curl_s" "$(ratio "$curl_s" "$fetch_s")" ">= 1"
printf '%-58s %10.3f s %10.3f s %8s  %s\n' "    whole korvane-sync install vs curl -o" \
    "$sync_s" "$curl_s" "$(ratio "$curl_s" "$sync_s")" ">= 1.2 (entries written in $unpack_s s)"
printf '%-58s %8.1f MB/s %8.1f MB/s %8s  %s\n' "(c) streaming LZMA decoder vs xz -d, one core" \
    "$stream_mbs" "$xz_mbs" "$(ratio "$stream_mbs" "$xz_mbs")" ">= 0.9"
printf '%-58s %8.1f MB/s %8.1f MB/s %8s  %s\n' "    in-memory Lzma86Unpack vs xz -d, one core" \
    "$unpack_mbs" "$xz_mbs" "$(ratio "$unpack_mbs" "$xz_mbs")" ""
printf '%-58s %8.1f us %10.3f s %8s  %s\n' "(h) one signature check vs the check of the client" \
    "$signature_us" "$check_s" "$(awk -v a="$signature_us" -v b="$check_s" 'BEGIN { printf "%.5f", a / 1e6 / b }')" "<= 0.01"
printf '%-58s %9d KiB %9d KiB %8s  %s\n' "(d) check: peak RSS above idle vs 64 MiB budget" \
    $((check_kb - idle_kb)) "$budget_kb" "$(ratio $((check_kb - idle_kb)) "$budget_kb")" "<= 1 (xxhsum peak ${xxh_kb} KiB)"
printf '%-58s %9d KiB %9d KiB %8s  %s\n' "    full download: peak RSS above idle vs 64 MiB budget" \
    $((sync_kb - idle_kb)) "$budget_kb" "$(ratio $((sync_kb - idle_kb)) "$budget_kb")" "<= 1 (curl peak ${curl_kb} KiB)"
echo
echo "(b) compares like with like: the package fetch (HTTP to a file on disk, as curl -o does) is"
echo "timed inside korvane-sync; the whole install also selects the version, fetches the manifest,"
echo "checks the empty folder and writes every entry (the package is checksummed as it streams in)."
echo "Idle footprint (korvane-sync with nothing to do): $idle_kb KiB. LZMA sample: $lzma_bytes bytes."
