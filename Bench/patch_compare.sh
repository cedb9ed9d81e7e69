#!/bin/bash
# Sets korvane-sync's chunk update against zsync and casync on one patch, in one run, against the
# same nginx: every tool turns the installed version 1 into version 2, and the script prints the
# bytes nginx sent it, its requests and its wall time.
#   The patch (about 1.08 MiB of a 257 MiB client): 1 MiB overwritten inside a 192 MiB archive,
#   64 KiB inserted into a 64 MiB archive, and two small texts edited. --gib adds a 1 GiB
#   archive with 1 MiB overwritten (the large variant).
# Builds with the release preset, installs zsync and casync from Debian when they are missing,
# works under build/bench-patch/ and stops nginx on exit.
# usage: Bench/patch_compare.sh [--port P] [--gib] [--keep]
set -euo pipefail

port=""
gib=0
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port=$2; shift 2 ;;
        --gib) gib=1; shift ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--port P] [--gib] [--keep]" >&2; exit 2 ;;
    esac
done

# A port free at this moment unless one is given.
[ -n "$port" ] || port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/release
scratch=$root/build/bench-patch
publish=$build/Code/Tools/korvane-publish
sync_tool=$build/Code/Tools/korvane-sync

if ! command -v zsync > /dev/null || ! command -v casync > /dev/null; then
    echo "== installing zsync and casync (Debian)"
    apt-get install -y --no-install-recommends zsync casync > /dev/null
fi
for tool in zsyncmake zsync casync nginx curl openssl; do
    command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

echo "== building (release preset)"
cmake --preset release > /dev/null
cmake --build --preset release -j3 --target korvane-publish korvane-sync > /dev/null

cleanup() {
    scripts/serve.sh stop "$scratch/nginx" 2> /dev/null || true
    if [ "$keep" = 0 ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
rm -rf "$scratch"
mkdir -p "$scratch/v1" "$scratch/site/zsync" "$scratch/site/casync"

echo "== making version 1 and version 2"
v1=$scratch/v1 v2=$scratch/v2
mkdir -p "$v1/Data" "$v1/Text"
head -c $((192 << 20)) /dev/urandom > "$v1/Data/world.pak"
head -c $((64 << 20)) /dev/urandom > "$v1/Data/sound.pak"
[ "$gib" = 1 ] && head -c $((1024 << 20)) /dev/urandom > "$v1/Data/huge.pak"
seq 1 2000 | sed 's/^/說明 line /' > "$v1/Text/readme.txt"
seq 1 800 | sed 's/^/setting=/' > "$v1/Text/config.ini"
cp -a "$v1" "$v2"
head -c $((1 << 20)) /dev/urandom | dd of="$v2/Data/world.pak" bs=1M seek=100 conv=notrunc status=none
{ head -c $((30 << 20)) "$v1/Data/sound.pak"; head -c $((64 << 10)) /dev/urandom; tail -c +$(((30 << 20) + 1)) "$v1/Data/sound.pak"; } > "$v2/Data/sound.pak"
[ "$gib" = 1 ] && head -c $((1 << 20)) /dev/urandom | dd of="$v2/Data/huge.pak" bs=1M seek=600 conv=notrunc status=none
sed -i 's/line 1000$/line 1000 (patched)/' "$v2/Text/readme.txt"
echo "new=1" >> "$v2/Text/config.ini"
client_bytes=$(du -sb "$v2" | cut -f1)

# Stored entries and chunks: the archives are random bytes that no compressor shrinks, and the
# package builder packs each file on one thread, which for a 192 MiB file takes minutes. (The
# texts' chunks go unpacked, a few KiB more than packed.)
echo "== publishing both versions (korvane-publish, zsyncmake, casync make)"
bash scripts/test-signing.sh make "$scratch/signing" > /dev/null
sign=(--sign-cert "$scratch/signing/publisher.crt" --sign-key "$scratch/signing/publisher.key")
pin=$(cat "$scratch/signing/publisher.sha256")
"$publish" client --source "$v1" --version 1 --out "$scratch/site" --store "${sign[@]}" > /dev/null
"$publish" client --source "$v2" --version 2 --out "$scratch/site" --store "${sign[@]}" > /dev/null
(cd "$v2" && find . -type f | sed 's|^\./||') > "$scratch/files"
url=http://127.0.0.1:$port
while read -r name; do
    mkdir -p "$scratch/site/zsync/$(dirname "$name")"
    cp "$v2/$name" "$scratch/site/zsync/$name"
    zsyncmake -u "$url/zsync/$name" -o "$scratch/site/zsync/$name.zsync" "$v2/$name" > /dev/null 2>&1
done < "$scratch/files"
casync make --store="$scratch/site/casync/default.castr" "$scratch/site/casync/v2.caidx" "$v2" > /dev/null

scripts/serve.sh start "$scratch/site" "$port" "$scratch/nginx"
log=$scratch/nginx/access.log

# Runs a command and prints "seconds requests bytes": its wall time and what nginx logged for it.
measured() {
    local before start end
    before=$(wc -l < "$log")
    start=$(date +%s.%N)
    "$@" > "$scratch/last.out" 2>&1 || { echo "failed: $*" >&2; tail -n 20 "$scratch/last.out" >&2; exit 1; }
    end=$(date +%s.%N)
    sleep 0.2  # nginx writes its log line after the answer
    tail -n +$((before + 1)) "$log" | awk -v s="$start" -v e="$end" \
        '{ n++; b += $10 } END { printf "%.3f %d %d\n", e - s, n, b }'
}
same() { diff -r -q "$v2" "$1" > /dev/null || { echo "$2 did not make version 2 exactly" >&2; exit 1; }; }

echo "== korvane-sync: install version 1, then update to version 2"
launcher=$scratch/korvane
"$sync_tool" --server "$url/" --sid "" --dir "$launcher" --force-version 1 --publisher "$pin" > /dev/null
sync_stat=$(measured "$sync_tool" --server "$url/" --sid "" --dir "$launcher" --force-version 2 --publisher "$pin")
grep -E "chunk plan|chunks fetched" "$scratch/last.out" | sed 's/^/   /'
rm -f "$launcher/Publish/PackageLock.ins"
same "$launcher/Publish" korvane-sync

echo "== zsync: every file from its .zsync, seeded by version 1"
zsync_all() {
    while read -r name; do
        mkdir -p "$scratch/zsync-out/$(dirname "$name")"
        (cd "$scratch/zsync-out/$(dirname "$name")" &&
            zsync -q -i "$v1/$name" -o "$scratch/zsync-out/$name" "$url/zsync/$name.zsync") || return 1
    done < "$scratch/files"
}
zsync_stat=$(measured zsync_all)
find "$scratch/zsync-out" -name '*.zs-old' -delete
same "$scratch/zsync-out" zsync

echo "== casync: extract version 2 seeded by version 1"
casync_stat=$(measured casync extract --store="$url/casync/default.castr" --seed="$v1" "$url/casync/v2.caidx" "$scratch/casync-out")
same "$scratch/casync-out" casync

read -r sync_s sync_n sync_b <<< "$sync_stat"
read -r zsync_s zsync_n zsync_b <<< "$zsync_stat"
read -r casync_s casync_n casync_b <<< "$casync_stat"
best_b=$((zsync_b < casync_b ? zsync_b : casync_b))
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.2f MiB", b / 1048576 }'; }

echo
echo "Load while measuring: $(uptime | sed 's/.*load average/load average/') on $(nproc) processors"
echo "Client: $(mib "$client_bytes") in $(wc -l < "$scratch/files") files; one run each, same nginx, bytes as nginx sent them."
echo
printf '%-14s %14s %9s %10s\n' tool bytes requests seconds
printf '%-14s %14s %9d %10.3f\n' korvane-sync "$(mib "$sync_b")" "$sync_n" "$sync_s"
printf '%-14s %14s %9d %10.3f\n' zsync "$(mib "$zsync_b")" "$zsync_n" "$zsync_s"
printf '%-14s %14s %9d %10.3f\n' casync "$(mib "$casync_b")" "$casync_n" "$casync_s"
echo
echo "bytes: korvane-sync / best of zsync and casync = $(ratio "$sync_b" "$best_b") (goal <= 1)"
echo "time:  korvane-sync / zsync = $(ratio "$sync_s" "$zsync_s") (goal <= 1)"
