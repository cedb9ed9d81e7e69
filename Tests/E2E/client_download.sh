#!/usr/bin/env bash
# Starts Korvane.exe under Wine from its data folder with forced login arguments against the client
# that the fixture korvane_e2e_clients published (it carries the signed sample game when the build
# has one), waits until its client folder holds every file of the manifest with the right size and
# CRC-32C, ends it, and checks its log. Only the version file is this test's own.
# Usage: client_download.sh <Korvane.exe> <build machine's korvane-publish> <work folder> <wine-run.sh>
#                           <served folder> <client_files.py> <published_clients.py> <fixture folder>
set -uo pipefail
exe=$1 publish=$2 work=$3 wine_run=$4 served=$5 client_files=$6 published_clients=$7 fixture=$8
source "$(dirname "$0")/../../scripts/wine-defaults.sh"
limit=60  # seconds the download may take

fail() { echo "FAIL: $*" >&2; exit 1; }

IFS=$'\t' read -r version source < <(python3 "$published_clients" show "$fixture" game) ||
  fail "no published client (the fixture korvane_e2e_clients)"
appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(winepath -u "$appdata_win" 2>/dev/null) || fail "no application-data folder in $WINEPREFIX"
appdata=${appdata%/}
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
# Sealed by the test publisher, whom the launcher pins (KORVANE_SIGNED_UPDATES=on in the test's
# environment), as the fixture signed the client.
signing=${KORVANE_TEST_SIGNING_DIR:?the folder of the test publisher}
[ "${KORVANE_SIGNED_UPDATES:-}" = on ] || fail "KORVANE_SIGNED_UPDATES=on is not set: the launcher would not pin"
"$publish" versions --out "$served" --default 0.0.1 --server 501=$version \
  --sign-cert "$signing/publisher.crt" --sign-key "$signing/publisher.key" >"$work/publish.out" 2>&1 ||
  { cat "$work/publish.out" >&2; fail "publishing the version file"; }
manifest="$served/Startup$version.crc"

# Started from its data folder the launcher runs in place; its client folder is Publish/ beside it.
rm -rf "$appdata/Mirefell"
run_dir="$appdata/Mirefell/tolvarTW"
client="$run_dir/Publish"
log="$run_dir/Launcher.txt"
mkdir -p "$run_dir" && cp "$exe" "$run_dir/vrel.exe" || fail "cannot copy the launcher"

"$wine_run" "$run_dir/vrel.exe" "forcearg=sid=501&uid=7" >"$work/wine.out" 2>&1 &
pid=$!
complete=0
for ((i = 0; i < limit * 2; ++i)); do
  if python3 "$client_files" check "$manifest" "$client" >"$work/check.out" 2>&1; then
    complete=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
# Ending Wine's loader does not always end the Windows process (and its windows) behind it.
wine taskkill /F /IM vrel.exe >/dev/null 2>&1
# The game the launcher started once the client was complete would stay on the display.
wine taskkill /F /IM Tolvar.exe >/dev/null 2>&1
[ -f "$log" ] && tr -d '\r' <"$log" >"$work/log.txt"
echo "--- $log"; cat "$work/log.txt" 2>/dev/null
if [ $complete != 1 ]; then
  cat "$work/check.out" >&2
  fail "the client folder did not match the manifest within $limit seconds"
fi
# Byte for byte as published, too. The launcher starts the game once the client is complete, and
# on a busy machine that can happen before the check above sees it: the files the sample game
# writes beside itself are not the launcher's.
diff -r "$source" "$client" -x PackageLock.ins -x Tolvar.args.txt -x Tolvar.argv.txt -x Tolvar.log.txt >"$work/diff.out" 2>&1 || { cat "$work/diff.out" >&2; fail "installed files differ from the source"; }

prefix='^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\] Log:      '
expect_line() {
  grep -Eq "$prefix$1\$" "$work/log.txt" || fail "no log line matching: $1"
}
expect_line 'ForceArg: sid:501,uid:7'
expect_line "check ClientVersionSID.txt return default=0\\.0\\.1,501=${version//./\\.}"
expect_line "CurrentVersion: ${version//./\\.}"
expect_line "Download Version: ${version//./\\.}"
# The signed way: the sealed version file and the signed index, nothing taken unchecked.
expect_line "ClientVersionSID\\.txt verified: sealed by the pinned publisher, serial [0-9]+.*"
expect_line "Index Startup${version//./\\.}\\.idx verified: signed by the pinned publisher"
grep -q "no publisher is pinned" "$work/log.txt" && fail "the launcher ran without the pin"
rm -rf "$appdata/Mirefell"
rm -f "$served/ClientVersionSID.txt" "$served/ClientVersionSID.txt.seal" "$served/ClientVersionSID.txt.seal.sig"
echo PASS
