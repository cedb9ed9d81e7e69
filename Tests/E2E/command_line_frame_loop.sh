#!/usr/bin/env bash
# Starts Korvane.exe under Wine with command-line switches and checks the lines of its log.
#   outside:   run as Korvane.exe from a folder outside the data folder; the log is OrrLauncher.txt
#              in the application-data folder. It applies the switches, installs itself as vrel.exe
#              in the data folder, starts that copy (no key in its name: no arguments) and ends.
#   installed: run from the install location (application data + "Mirefell/tolvarTW/vrel.exe"),
#              it stays in its frame loop until ended; the log is Launcher.txt beside it
# Usage: command_line_frame_loop.sh <Korvane.exe> <work folder> <wine-run.sh> outside|installed
set -uo pipefail
exe=$1 work=$2 wine_run=$3 mode=${4:-outside}
source "$(dirname "$0")/../../scripts/wine-defaults.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(winepath -u "$appdata_win" 2>/dev/null) || fail "no application-data folder in $WINEPREFIX"
appdata=${appdata%/}
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
if [ "$mode" = installed ]; then
  rm -rf "$appdata/Mirefell"
  run_dir="$appdata/Mirefell/tolvarTW"
  run_exe="$run_dir/vrel.exe"
  log="$run_dir/Launcher.txt"
  stray_log="$appdata/OrrLauncher.txt"
else
  # A folder with Traditional Chinese in its name, outside the launcher's data folder.
  run_dir="$work/下載 資料"
  run_exe="$run_dir/Korvane.exe"
  log="$appdata/OrrLauncher.txt"
  stray_log="$run_dir/Launcher.txt"
  rm -rf "$appdata/Mirefell"
fi
mkdir -p "$run_dir" || fail "cannot make $run_dir"
cp "$exe" "$run_exe" || fail "cannot copy the launcher"
rm -f "$log" "$stray_log"

secret="Secret12345678"
"$wine_run" "$run_exe" localmode forceversion=1.2.3 "forcearg=sid=5&uid=7" \
  "autologinkey=$secret" >"$work/wine.out" 2>&1 &
pid=$!
# Until the installer logs that it installed itself, or the installed launcher's frame loop has
# painted the main frame (the tray icon follows the first paint), checking all the while that the
# launcher stays in its frame loop.
if [ "$mode" = outside ]; then reached='Log:      Installed'; else reached='Log:      Tray icon added'; fi
for _ in $(seq 120); do
  grep -q "$reached" "$log" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then
    grep -q "$reached" "$log" 2>/dev/null && break  # written just before it ended
    wait "$pid"; status=$?
    cat "$work/wine.out" >&2
    fail "the launcher ended by itself (status $status) instead of staying in its frame loop"
  fi
  sleep 0.5
done
grep -q "$reached" "$log" 2>/dev/null || fail "no log line '$reached' within 60 seconds"
[ "$mode" = outside ] || kill -0 "$pid" 2>/dev/null || fail "the launcher ended after its first paint"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
# Ending Wine's loader does not always end the Windows process (and its windows) behind it.
if [ "$mode" = outside ]; then
  # The installer ends by itself; the copy it started writes its own log beside itself.
  installed_log="$appdata/Mirefell/tolvarTW/Launcher.txt"
  for _ in $(seq 60); do
    [ -f "$installed_log" ] && break
    sleep 0.5
  done
  [ -f "$appdata/Mirefell/tolvarTW/vrel.exe" ] || fail "the launcher did not install itself"
  [ -f "$installed_log" ] || fail "the installed copy did not start"
fi
wine taskkill /F /IM Korvane.exe >/dev/null 2>&1
wine taskkill /F /IM vrel.exe >/dev/null 2>&1

[ -f "$log" ] || fail "no log at $log"
tr -d '\r' <"$log" >"$work/log.txt"
echo "--- $log"; cat "$work/log.txt"

prefix='^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\] Log:      '
expect_line() {
  grep -Eq "$prefix$1\$" "$work/log.txt" || fail "no log line matching: $1"
}
expect_line 'LocalMode On'
expect_line 'ForceVersion=1\.2\.3'
expect_line 'ForceArg: sid:5,uid:7'
expect_line 'autologinkey=\*\*\*\*\(14\)'
expect_line 'AutoLoginUrlParam: '
! grep -q "$secret" "$work/log.txt" || fail "the auto-login key is in the log in clear"
# The switches are applied in command-line order.
order=$(grep -Eo 'LocalMode On|ForceVersion=|ForceArg:|autologinkey=' "$work/log.txt" | tr '\n' ' ')
[ "$order" = "LocalMode On ForceVersion= ForceArg: autologinkey= " ] || fail "switches logged out of order: $order"
[ ! -e "$stray_log" ] || fail "a log was also written to $stray_log"
[ "$mode" = installed ] || expect_line 'Installed'
rm -rf "$appdata/Mirefell"
echo PASS
