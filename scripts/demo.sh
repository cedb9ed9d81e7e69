#!/usr/bin/env bash
# The launcher's main job on the built-in demo setup, everything on 127.0.0.1:
#  1. publish a sample game client (two versions, a few hundred files, some compressed, and the
#     signed sample game Tolvar.exe) and the game's font with korvane-publish into a served folder,
#     and start nginx on it;
#     Everything is signed by a test publisher made here with openssl (.demo/publisher/);
#  2. bring a fresh client folder up to date with korvane-sync (the launcher's update engine),
#     which pins that publisher, damage a few files and let it repair them, then switch the
#     server to the second version; then forge a file inside the package with bytes of the same
#     CRC-32C and show korvane-sync refusing it;
#  3. start Korvane.exe (as an installed launcher) under a virtual display and Wine against the
#     same server: it downloads the client (screenshot of the loading window), starts the signed
#     sample game inside its frame (screenshot), closes it through the frame's close button and
#     shows the main frame again (screenshot); then its log;
#  4. start the installer file from a downloads folder: it installs itself, logs in with the key
#     in its name at the service stand-ins and downloads the client; a second start is refused;
#  5. publish a newer signed launcher: the next start updates itself to it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
demo=$root/.demo
port=${KORVANE_DEMO_PORT:-18080}

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

say "Installing packages and building (release tools, Windows launcher)"
bash scripts/install-deps.sh
cmake --preset release -DKORVANE_TEST_HTTP_PORT="$port" >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvane-publish korvane-sync korvane-forge-crc >/dev/null
cmake --preset windows -DKORVANE_TEST_HTTP_PORT="$port" >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Korvane KorvaneNext Tolvar korvane-trust-test-ca korvane-publish korvane-sync >/dev/null
publish=$root/build/release/Code/Tools/korvane-publish
sync=$root/build/release/Code/Tools/korvane-sync
forge=$root/build/release/Tests/korvane-forge-crc

rm -rf "$demo"
mkdir -p "$demo/www" "$demo/logs" "$demo/publisher"

say "A test publisher (ECDSA P-256 certificate and key, made now) and its pinned fingerprint"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=Korvane demo publisher" \
  -keyout "$demo/publisher/publisher.key" -out "$demo/publisher/publisher.crt" 2>/dev/null
pin=$(openssl x509 -in "$demo/publisher/publisher.crt" -outform DER | sha256sum | cut -c1-64)
signing=(--sign-cert "$demo/publisher/publisher.crt" --sign-key "$demo/publisher/publisher.key")
echo "publisher certificate SHA-256: $pin"

say "Making a sample client (two versions)"
python3 scripts/make-sample-client.py "$demo/client-1.0.0" --files 300 --seed 1 \
  --exe "$root/build/windows/bin/Tolvar.exe"
cp -r "$demo/client-1.0.0" "$demo/client-1.0.1"
python3 scripts/make-sample-client.py "$demo/client-1.0.1" --files 40 --seed 2 --overlay
# A large archive patched in place: 1.0.1 rewrites 256 KiB in its middle and inserts 64 KiB.
python3 - "$demo/client-1.0.0/Data/world.pak" "$demo/client-1.0.1/Data/world.pak" <<'PY'
import random, sys
old = random.Random(7).randbytes(16 << 20)
patch, insert = random.Random(8).randbytes(256 << 10), random.Random(9).randbytes(64 << 10)
new = old[:8 << 20] + patch + old[(8 << 20) + len(patch):12 << 20] + insert + old[12 << 20:]
for path, data in zip(sys.argv[1:], (old, new)):
    open(path, "wb").write(data)
PY
"$publish" client --source "$demo/client-1.0.0" --version 1.0.0 --out "$demo/www" --xx "${signing[@]}"
"$publish" client --source "$demo/client-1.0.1" --version 1.0.1 --out "$demo/www" "${signing[@]}"
"$publish" versions --out "$demo/www" --default 1.0.0 --server 502=1.0.1 "${signing[@]}"
# The font the game needs: the demo's stand-in from a Debian font package, whose checksum the
# Windows build's local deployment expects (FontCrc32c).
font=$(sed -n 's/^KORVANE_TEST_FONT_SOURCE:FILEPATH=//p' "$root/build/windows/CMakeCache.txt")
"$publish" font --source "$font" --out "$demo/www/simhei.fnt" "${signing[@]}"
ls -l "$demo/www"

say "Serving $demo/www on http://127.0.0.1:$port/"
bash scripts/serve.sh start "$demo/www" "$port" "$demo/nginx"
trap 'bash scripts/serve.sh stop "$demo/nginx"; bash scripts/wine-env.sh stop >/dev/null 2>&1 || true' EXIT

say "Fresh install for server 501 (default version 1.0.0)"
"$sync" --publisher "$pin" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Damaging the client: one file deleted, one truncated, one altered"
mapfile -t victims < <(cd "$demo/player/Publish" && find . -type f ! -name PackageLock.ins | sort | sed -n '5p;50p;120p')
rm -f "$demo/player/Publish/${victims[0]}"
truncate -s 10 "$demo/player/Publish/${victims[1]}"
printf 'XX' | dd of="$demo/player/Publish/${victims[2]}" bs=1 seek=3 conv=notrunc status=none
printf '  %s\n' "${victims[@]}"

say "Repair (only the damaged files are fetched, by ranged requests)"
"$sync" --publisher "$pin" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Already current: nothing to fetch"
"$sync" --publisher "$pin" --server "http://127.0.0.1:$port/" --sid 501 --dir "$demo/player"

say "Server 502 runs version 1.0.1 (a patch inside the 16 MiB Data/world.pak: only its changed chunks are fetched)"
"$sync" --publisher "$pin" --server "http://127.0.0.1:$port/" --sid 502 --dir "$demo/player" | tee "$demo/logs/patch.txt"
reused=$(sed -n 's/^chunk plan: \([0-9]*\) bytes reused from disk.*/\1/p' "$demo/logs/patch.txt")
fetched=$(sed -n 's/^chunks fetched: \([0-9]*\) bytes.*/\1/p' "$demo/logs/patch.txt")
if [ -n "$reused" ] && [ -n "$fetched" ]; then
  echo "bytes saved: $reused bytes of the changed files taken from disk, not fetched; $fetched bytes fetched"
fi

say "A forged file: other bytes with the same CRC-32C inside the package and the chunk file of 1.0.1"
cp "$demo/www/Startup1.0.1.pkg" "$demo/Startup1.0.1.pkg.good"
cp "$demo/www/Startup1.0.1.chk" "$demo/Startup1.0.1.chk.good"
forged=""
# A file stored as it is in both: the chunk file first (the engine takes chunks from it), then the package.
for candidate in "$demo/client-1.0.1"/Data/Textures/*; do
  if "$forge" "$demo/www/Startup1.0.1.chk" "$candidate" && "$forge" "$demo/www/Startup1.0.1.pkg" "$candidate"; then
    forged=${candidate#"$demo/client-1.0.1/"}; break
  fi
done
[ -n "$forged" ] || { echo "no file is stored unpacked in the package and the chunk file" >&2; exit 1; }
# The player's copy is damaged and the kept package removed, so the file must come from the server.
printf 'damaged' >"$demo/player/Publish/$forged"
rm -f "$demo/player/Startup1.0.1.pkg"
status=0
"$sync" --publisher "$pin" --server "http://127.0.0.1:$port/" --sid 502 --dir "$demo/player" \
  >"$demo/logs/forged.txt" 2>&1 || status=$?
grep -E "could not be verified|SHA-256|refused" "$demo/logs/forged.txt" | sed 's/^/  /' | head -n 5
echo "korvane-sync exit code: $status (7: refused, not the publisher's bytes)"
[ "$status" = 7 ] || { echo "the forged package was not refused" >&2; exit 1; }
[ "$(cat "$demo/player/Publish/$forged")" = damaged ] && echo "  $forged: the forged bytes never landed"
mv "$demo/Startup1.0.1.pkg.good" "$demo/www/Startup1.0.1.pkg"
mv "$demo/Startup1.0.1.chk.good" "$demo/www/Startup1.0.1.chk"

say "Korvane.exe under Wine and a virtual display"
bash scripts/wine-env.sh start
source scripts/wine-defaults.sh
# The launcher starts the sample game only when its signature chains to a trusted root: trust the
# build's test CA in the demo's Wine prefix.
wine "$root/build/windows/Tests/Windows/korvane-trust-test-ca.exe" add "$root/build/windows/test-signing/test-ca.crt"
# A launcher outside its install location installs itself: run it from there (the product code's
# name in the data folder), as an installed launcher.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
rm -rf "$appdata/Mirefell" "$demo/launcher" "$appdata/OrrLauncher.txt"
mkdir -p "$appdata/Mirefell/tolvarTW"
ln -s "$appdata/Mirefell/tolvarTW" "$demo/launcher"  # started from its real path, not the link
cp "$root/build/windows/bin/Korvane.exe" "$demo/launcher/vrel.exe"
# The launcher's log: beside it, or in the application-data folder when it runs outside it.
launcher_log() {
  find "$demo/launcher/" "$WINEPREFIX/drive_c/users" -name '*Launcher.txt' -newer "$demo/launcher/vrel.exe" \
    2>/dev/null | head -n 1
}
# Waits up to $2 seconds for a log line containing $1.
wait_for_line() {
  local log
  for ((i = 0; i < $2 * 2; ++i)); do
    log=$(launcher_log)
    [ -n "$log" ] && grep -qF "$1" "$log" && return 0
    sleep 0.5
  done
  return 1
}
(cd "$appdata/Mirefell/tolvarTW" && wine vrel.exe "forcearg=sid=501&uid=7" >/dev/null 2>&1 &)

say "The loading window, then the game inside the launcher's frame"
# The local client downloads in about a second: the picture is taken as soon as its download begins.
if wait_for_line "downloading http://127.0.0.1:$port/Startup" 120; then
  import -window root "$demo/loading_window.png"
  echo "Screenshot of the loading window during the download: $demo/loading_window.png"
fi
if wait_for_line "Game started (stage 1014)" 240 && wait_for_line "The game reports ready" 60; then
  sleep 3
  import -window root "$demo/game_host.png"
  echo "Screenshot of the game in its host frame: $demo/game_host.png"
  # The host's close button (top right of the maximised frame) asks the game to close; the game
  # ends and the main frame comes back.
  xdotool mousemove 1900 16 click 1
  if wait_for_line "The game run ended; back to the main frame" 60; then
    sleep 3
    import -window root "$demo/main_frame.png"
    echo "The game closed through the host; the main frame again: $demo/main_frame.png"
  else
    echo "The game did not end within a minute"
  fi
else
  echo "The game did not start; see the log below"
  import -window root "$demo/screenshot.png" 2>/dev/null || true
fi
wineserver -k >/dev/null 2>&1 || true
log=$(launcher_log)
echo "Launcher log ($log):"
sed 's/^/  /' "$log" | tail -n 40
installed=$(find "$demo/launcher/Publish" -type f ! -name PackageLock.ins 2>/dev/null | wc -l)
echo "Korvane.exe installed $installed client files into $demo/launcher/Publish/"

source scripts/demo-install-update.sh
demo_install_and_update
say "Demo finished"
