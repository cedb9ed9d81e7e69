#!/usr/bin/env bash
# The auto-login path of Korvane.exe under Wine against the service stubs and nginx: started
# from its data folder with an auto-login key, the launcher exchanges the key at the token stub
# (only its first 6 characters sent), looks up the server's client version at the admin stub,
# downloads that client from nginx as a forced login would, and posts one activation record whose
# hash the statistics stub recomputes; the key and the token never reach the log in clear. A
# plain start afterwards posts no record, and the hardware survey takes neither run down.
# The client is the one the fixture korvane_e2e_clients published for the admin stub's version.
# Usage: auto_login.sh <Korvane.exe> <published_clients.py> <fixture folder> <work folder> <wine-run.sh>
#                      <served folder> <client_files.py> <token url> <admin url> <statistics url>
set -uo pipefail
exe=$1 published_clients=$2 fixture=$3 work=$4 wine_run=$5 served=$6 client_files=$7 token_url=$8 admin_url=$9
stats_url=${10}
source "$(dirname "$0")/../../scripts/wine-defaults.sh"
key=E2eK3yAbCdEf12
token=${key:0:6}
limit=90

fail() { echo "FAIL: $*" >&2; exit 1; }

# records <text>: the stubs' records (JSON lines) whose path or body holds the text.
records() { curl -s --get --data-urlencode "contains=$1" "$admin_url/records"; }
field() { python3 -c 'import json,sys; print(json.loads(sys.stdin.readline()).get("fields", {}).get(sys.argv[1], ""))' "$1"; }

appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(winepath -u "$appdata_win" 2>/dev/null) || fail "no application-data folder in $WINEPREFIX"
appdata=${appdata%/}
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
# What the admin stub's version file names for server 3.
IFS=$'\t' read -r version _ < <(python3 "$published_clients" show "$fixture" auto_login) ||
  fail "no published client (the fixture korvane_e2e_clients)"
[ "$version" = 1.0.7 ] || fail "the fixture published $version, the admin stub names 1.0.7"
manifest="$served/Startup$version.crc"

rm -rf "$appdata/Mirefell"
run_dir="$appdata/Mirefell/tolvarTW"
log="$run_dir/Launcher.txt"
mkdir -p "$run_dir" && cp "$exe" "$run_dir/vrel.exe" || fail "cannot copy the launcher"
records_before=$(records /BoxActiveRec | wc -l)

"$wine_run" "$run_dir/vrel.exe" "autologinkey=$key" >"$work/wine.out" 2>&1 &
pid=$!
complete=0
for ((i = 0; i < limit * 2; ++i)); do
  if python3 "$client_files" check "$manifest" "$run_dir/Publish" >"$work/check.out" 2>&1 &&
     [ -n "$(records "token=$token" | grep BoxActiveRec)" ]; then
    complete=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
# The record's log lines follow the endpoint's answer.
for ((i = 0; complete && i < limit * 2; ++i)); do
  grep -q 'Log:      ErrorMessage: ' "$log" 2>/dev/null && break
  sleep 0.5
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
tr -d '\r' <"$log" >"$work/log.txt" 2>/dev/null
echo "--- $log"; cat "$work/log.txt"
[ $complete = 1 ] || { cat "$work/check.out" >&2; fail "no client download and activation record within $limit seconds"; }

prefix='^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{2}\] Log:      '
expect_line() { grep -Eq "$prefix$1\$" "$work/log.txt" || fail "no log line matching: $1"; }
quote() { printf '%s' "$1" | sed 's/[.?*+()|[\\^$]/\\&/g'; }
expect_line "autologinkey=\\*\\*\\*\\*\\(${#key}\\)"
expect_line "Autokey Gets $(quote "$token_url")\\*\\*\\*\\*\\(6\\)"
expect_line "AutoLoginUrlParam: sid:3,uid:77,promotecode:PX1,pid:188,admin_url:127\\.0\\.0\\.1,cversion:1\\.0\\.7"
expect_line "cversion = 1\\.0\\.7"
expect_line "ErrorMessage: ok"
# The client comes the signed way (the test's environment pins the test publisher).
expect_line "Index Startup1\\.0\\.7\\.idx verified: signed by the pinned publisher"
grep -q "$token" "$work/log.txt" && fail "the token (or the key) is in the log in clear"

# Only the first 6 characters of the key reached the token service, once.
sent=$(records "token=" | grep '"service": "token"' | grep -c "token=$token")
[ "$sent" = 1 ] || fail "expected one token request, saw $sent"
records "token=" | grep '"service": "token"' | grep -q "token=${key:0:7}" && fail "more than 6 characters of the key were sent"
# One activation record for the login, its hash as the endpoint recomputes it.
record=$(records "token=$token" | grep BoxActiveRec)
[ "$(printf '%s\n' "$record" | wc -l)" = 1 ] || fail "expected one activation record: $record"
[ "$(printf '%s' "$record" | field uid)" = 77 ] || fail "wrong account id in $record"
[ "$(printf '%s' "$record" | field hash)" = "$(printf '%s' "$record" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["expected_hash"])')" ] ||
  fail "the record's hash is not the MD5 of its fields: $record"
grep -Eq "${prefix}POST: $(quote "$stats_url")/BoxActiveRec\\?uid=77&promotecode=PX1&ip=&mac=[0-9A-F]*&time=[0-9]{13}&token=\\*\\*\\*\\*\\(6\\)&hash=\\*\\*\\*\\*\\(32\\)\$" \
  "$work/log.txt" || fail "no POST line with the masked token"

# A plain start: the frame loop runs, no record is posted. A record is queued only while the
# command line is read, long before the main frame's first paint adds the tray icon.
"$wine_run" "$run_dir/vrel.exe" >"$work/wine-plain.out" 2>&1 &
pid=$!
for ((i = 0; i < limit * 2; ++i)); do
  [ -f "$log" ] && ! grep -q autologinkey "$log" && grep -q 'Log:      Tray icon added' "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the plain start ended by itself"
  sleep 0.5
done
grep -q autologinkey "$log" && fail "the plain start wrote no log of its own"
grep -q 'Log:      Tray icon added' "$log" || fail "the plain start showed no main frame within $limit seconds"
kill -0 "$pid" 2>/dev/null || fail "the plain start ended by itself"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
records_after=$(records /BoxActiveRec | wc -l)
[ "$records_after" = $((records_before + 1)) ] || fail "records before $records_before, after $records_after: a plain start posted one"
tr -d '\r' <"$log" >"$work/log-plain.txt"
# The survey's format check, when Direct3D 9 is there, is logged as a pair.
if grep -q BeginGPUFormatCheck "$work/log-plain.txt"; then
  grep -q EndGPUFormatCheck "$work/log-plain.txt" || grep -q "hardware probe failed" "$work/log-plain.txt" ||
    fail "the GPU format check began and never ended"
fi
grep -E 'GPUFormatCheck|hardware' "$work/log-plain.txt"
rm -rf "$appdata/Mirefell"
echo PASS
