#!/bin/bash
# The download speed cap measured against nginx: `korvane-sync --limit-rate RATE` installs a
# client whose package is fetched by one or more connections at once (one part per 16 MiB, at
# most 4), and the package's bytes over the fetch's time are set against the cap. The cap is one
# token bucket for every connection together, so the figure must stay near the cap whatever the
# number of connections. Prints one line per cap; exits 1 when one is off by more than 10 %.
# usage: Bench/rate_cap.sh [--build DIR] [--keep]   (DIR: a build tree holding the tools;
#        build/release by default, built here with the release preset)
set -euo pipefail

build=""
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--build DIR] [--keep]" >&2; exit 2 ;;
    esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "$build" ]; then
    build=build/release
    echo "== building (release preset)"
    cmake --preset release > /dev/null
    cmake --build --preset release -j3 --target korvane-publish korvane-sync > /dev/null
fi
publish=$build/Code/Tools/korvane-publish
sync_tool=$build/Code/Tools/korvane-sync
scratch=$root/build/bench-rate-cap
# A port free at this moment (nginx fails loudly if another program takes it meanwhile).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cleanup() {
    scripts/serve.sh stop "$scratch/nginx" 2> /dev/null || true
    if [ "$keep" = 0 ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
rm -rf "$scratch"
mkdir -p "$scratch/site"

# cap, package MiB: about 10 s each; 1, 2 and 4 connections.
cases="512K:5 2M:40 8M:80"
for entry in $cases; do
    rate=${entry%%:*}
    mib=${entry##*:}
    mkdir -p "$scratch/client-$rate/Data"
    head -c $((mib * 1048576)) /dev/urandom > "$scratch/client-$rate/Data/data.bin"
    "$publish" client --source "$scratch/client-$rate" --version "cap$rate" --out "$scratch/site" --store > /dev/null 2>&1
done
"$publish" versions --out "$scratch/site" --default cap512K > /dev/null
scripts/serve.sh start "$scratch/site" "$port" "$scratch/nginx"

status=0
printf '%-6s %10s %12s %12s %12s %8s\n' cap connections bytes seconds bytes/s "off by"
for entry in $cases; do
    rate=${entry%%:*}
    mib=${entry##*:}
    out=$("$sync_tool" --server "http://127.0.0.1:$port/" --sid 1 --dir "$scratch/dir-$rate" \
        --force-version "cap$rate" --limit-rate "$rate")
    line=$(grep "package fetched:" <<< "$out")
    bytes=$(awk '{ print $3 }' <<< "$line")
    seconds=$(awk '{ print $6 }' <<< "$line")
    cap=$(python3 -c "r = '$rate'; print(int(r[:-1]) * {'K': 1024, 'M': 1048576}[r[-1]])")
    parts=$(( mib / 16 )); [ "$parts" -lt 1 ] && parts=1; [ "$parts" -gt 4 ] && parts=4
    read -r measured off <<< "$(python3 -c "m = $bytes / $seconds; print(round(m), '%+.1f%%' % ((m / $cap - 1) * 100))")"
    printf '%-6s %10s %12s %12s %12s %8s\n' "$rate" "$parts" "$bytes" "$seconds" "$measured" "$off"
    python3 -c "import sys; sys.exit(0 if abs($bytes / $seconds / $cap - 1) <= 0.10 else 1)" || status=1
done
exit $status
