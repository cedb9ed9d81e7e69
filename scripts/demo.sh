#!/usr/bin/env bash
# The launcher's main job on the built-in demo setup, everything on 127.0.0.1:
#  1. publish a sample game client (two versions, a few hundred files, some compressed, and the
#     signed sample game Tolvar.exe) with korvane-publish into a served folder, and start nginx on it;
#  2. bring a fresh client folder up to date with korvane-sync (the launcher's update engine),
#     damage a few files and let it repair them, then switch the server to the second version;
#  3. start Korvane.exe under a virtual display and Wine against the same server and show its log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
demo=$root/.demo
port=${KORVANE_DEMO_PORT:-18080}

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

say "Installing packages and building (release tools, Windows launcher)"
bash scripts/install-deps.sh
cmake --preset release -DKORVANE_TEST_HTTP_PORT="$port" >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvane-publish korvane-sync >/dev/null
cmake --preset windows -DKORVANE_TEST_HTTP_PORT="$port" >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Korvane Tolvar korvane-trust-test-ca korvane-publish korvane-sync >/dev/null
publish=$root/build/release/Code/Tools/korvane-publish
sync=$root/build/release/Code/Tools/korvane-sync

rm -rf "$demo"
mkdir -p "$demo/www" "$demo/logs"

say "Making a sample client (two versions)"
python3 scripts/make-sample-client.py "$demo/client-1.0.0" --files 300 --seed 1 \
  --exe "$root/build/windows/bin/Tolvar.exe"
cp -r "$demo/client-1.0.0" "$demo/client-1.0.1"
python3 scripts/make-sample-client.py "$demo/client-1.0.1" --files 40 --seed 2 --overlay
"$publish" client --source "$demo/client-1.0.0" --version 1.0.0 --out "$demo/www" --xx
"$publish" client --source "$demo/client-1.0.1" --version 1.0.1 --out "$demo/www"
"$publish" versions --out "$demo/www" --default 1.0.0 --server 502=1.0.1
ls -l "$demo/www"

say "Serving $demo/www on http://127.0.0.1:$port/"
bash scripts/serve.sh start "$demo/www" "$port" "$demo/nginx"
trap 'bash scripts/serve.sh stop "$demo/nginx"; bash scripts/wine-env.sh stop >/dev/null 2>&1 || true' EXIT

say "Fresh install for server 501 (default version 1.0.0)"
"$sync" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Damaging the client: one file deleted, one truncated, one altered"
mapfile -t victims < <(cd "$demo/player/Publish" && find . -type f ! -name PackageLock.ins | sort | sed -n '5p;50p;120p')
rm -f "$demo/player/Publish/${victims[0]}"
truncate -s 10 "$demo/player/Publish/${victims[1]}"
printf 'XX' | dd of="$demo/player/Publish/${victims[2]}" bs=1 seek=3 conv=notrunc status=none
printf '  %s\n' "${victims[@]}"

say "Repair (only the damaged files are fetched, by ranged requests)"
"$sync" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Already current: nothing to fetch"
"$sync" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Server 502 runs version 1.0.1"
"$sync" --server "http://127.0.0.1:$port/" --sid 502 --dir "$demo/player"

say "Korvane.exe under Wine and a virtual display"
bash scripts/wine-env.sh start
source scripts/wine-defaults.sh
# The launcher starts the sample game only when its signature chains to a trusted root: trust the
# build's test CA in the demo's Wine prefix.
wine "$root/build/windows/Tests/Windows/korvane-trust-test-ca.exe" add "$root/build/windows/test-signing/test-ca.crt"
mkdir -p "$demo/launcher"
cp "$root/build/windows/bin/Korvane.exe" "$demo/launcher/"
(cd "$demo/launcher" && timeout 30 wine Korvane.exe "forcearg=sid=501&uid=7" >/dev/null 2>&1 &)
sleep 20
import -window root "$demo/screenshot.png" 2>/dev/null || true
wineserver -k >/dev/null 2>&1 || true
log=$(find "$WINEPREFIX/drive_c/users" -name OrrLauncher.txt 2>/dev/null | head -n 1)
[ -n "$log" ] || log=$(find "$demo/launcher" -name 'Launcher.txt' | head -n 1)
echo "Launcher log ($log):"
sed 's/^/  /' "$log" | tail -n 40
installed=$(find "$demo/launcher/Publish" -type f ! -name PackageLock.ins 2>/dev/null | wc -l)
echo "Korvane.exe installed $installed client files into $demo/launcher/Publish/"
[ -f "$demo/screenshot.png" ] && echo "Screenshot of the virtual display: $demo/screenshot.png"
say "Demo finished"
