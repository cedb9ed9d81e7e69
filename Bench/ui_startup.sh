#!/usr/bin/env bash
# The launcher's window start-up and weight under Wine, against the smallest Win32 window program
# (Bench/Windows/MinimalWindow.cpp) measured the same way in the same run:
#   (e) start to first paint: from starting the program to the centre of the screen showing its
#       window's pixels (the screen's centre pixel polled every 5 ms, for both programs alike);
#   (f) idle CPU: the main frame left alone for 10 s, in per cent of one core (the launcher's
#       process, and Wine's server beside it for context);
#   (g) peak working set: the launcher process's peak resident memory (VmHWM), Wine's own share
#       shown by the reference program's.
# Usage: Bench/ui_startup.sh [--runs 5] [--idle-seconds 10]
# Uses the windows preset's build and the test display of scripts/wine-env.sh
# (KORVANE_XVFB_DISPLAY); the screen must not be used by anything else meanwhile. It builds with at
# most 3 jobs and keeps its files in build/ (the prefix is the build tree's own).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=5
idle_seconds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --idle-seconds) idle_seconds=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--idle-seconds S]" >&2; exit 2 ;;
  esac
done

cmake --preset windows >/dev/null
cmake --build --preset windows -j 3 --target Korvane korvane-bench-window >/dev/null
bash scripts/wine-env.sh start >/dev/null
source scripts/wine-defaults.sh

# The launcher runs from its installed place under its installed name, as a player's does (started
# elsewhere it would copy itself there and start that copy).
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
launcher_dir="${appdata%/}/Mirefell/tolvarTW"
mkdir -p "$root/build"
reference_dir=$(mktemp -d "$root/build/ui-startup.XXXXXX")
pidfile="$reference_dir/started.pid"
# Only what this script started is ended: other checkouts may run launchers of their own.
end_started() {
  [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
}
cleanup() {
  end_started
  rm -rf "$reference_dir"
}
trap cleanup EXIT
cp "$root/build/windows/bin/korvane-bench-window.exe" "$reference_dir/"

# Starts the program (folder, exe), records its process in $pidfile and prints the seconds until
# the screen's centre is painted (Bench/first_paint.py; Wine runs the program in the process it
# starts).
time_to_paint() {
  local result
  result=$(python3 "$root/Bench/first_paint.py" "$1" "$2")
  echo "${result#* }" > "$pidfile"
  echo "${result% *}"
}

# This prefix's wineserver: the one working in the server folder named for the prefix's device
# and inode.
wineserver_of_prefix() {
  local key pid
  key=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep wineserver); do
    case "$(readlink "/proc/$pid/cwd")" in */"$key") echo "$pid"; return 0 ;; esac
  done
  return 1
}

# CPU time of all the process's threads in nanoseconds, from the scheduler's own clock (the tick
# counts of /proc/<pid>/stat charge a whole tick to a thread that wakes on the tick).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d\n", sum}'; }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# A Wine program started within a second or two of another one's end waits about half a second
# before its window shows (Wine tidies the ended process up meanwhile): every start is measured
# from a settled prefix, as a player's start would be.
settle() { sleep 3; }

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
reference_times=() launcher_times=()
reference_peak=0 launcher_peak=0 idle_line=""
for run in $(seq "$runs"); do
  t=$(time_to_paint "$reference_dir" korvane-bench-window.exe)
  reference_times+=("$t")
  pid=$(cat "$pidfile")
  sleep 1
  reference_peak=$(peak_kib "$pid")
  end_started
  settle

  rm -rf "$launcher_dir" && mkdir -p "$launcher_dir"
  cp "$root/build/windows/bin/Korvane.exe" "$launcher_dir/vrel.exe"
  t=$(time_to_paint "$launcher_dir" vrel.exe)
  launcher_times+=("$t")
  pid=$(cat "$pidfile")
  # The peak is read once the hardware survey's graphics probe (a child process started after the
  # first frame) has ended: what the whole start-up costs.
  for _ in $(seq 300); do
    pgrep -f -- "-graphics-probe" >/dev/null || break
    sleep 0.05
  done
  if [ "$run" = "$runs" ]; then
    # Idle: after the start-up's own work has settled.
    sleep 3
    server=$(wineserver_of_prefix)
    before=$(cpu_ns "$pid") server_before=$(cpu_ns "$server")
    sleep "$idle_seconds"
    after=$(cpu_ns "$pid") server_after=$(cpu_ns "$server")
    idle_line=$(echo "scale=2; 100 * ($after - $before) / 1000000000 / $idle_seconds" | bc -l)
    server_line=$(echo "scale=2; 100 * ($server_after - $server_before) / 1000000000 / $idle_seconds" | bc -l)
  fi
  launcher_peak=$(peak_kib "$pid")
  end_started
  settle
done

reference=$(printf '%s\n' "${reference_times[@]}" | median)
launcher=$(printf '%s\n' "${launcher_times[@]}" | median)
ratio=$(echo "scale=2; $launcher / $reference" | bc -l)
echo "start to first paint, each run: Korvane.exe ${launcher_times[*]}; minimal window ${reference_times[*]}"
printf '(e) start to first paint, median of %d: Korvane.exe %.3f s, minimal window %.3f s: ratio %s (goal: at most 2.0)\n' \
  "$runs" "$launcher" "$reference" "$ratio"
printf '(f) idle CPU over %d s: Korvane.exe %s %% of one core (goal: under 1), wineserver %s %%\n' \
  "$idle_seconds" "$idle_line" "$server_line"
printf '(g) peak working set: Korvane.exe %d MiB (goal: under 64), the minimal window %d MiB (Wine itself)\n' \
  $((launcher_peak / 1024)) $((reference_peak / 1024))
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
