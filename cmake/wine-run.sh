#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-defaults.sh"

# GoogleTest programs (a case's run, or CTest listing the cases): the output goes through a file
# and the script ends when the program does, so that a Wine process the program brought up (a
# service, the desktop) cannot keep CTest waiting on the output pipe afterwards. Wine now and then
# fails a program start (no output at all, or the program never runs); a GoogleTest program that
# ran always prints something, so a run without any output is tried again, up to three times.
run_gtest_program() {
  local output status attempt
  output=$(mktemp)
  trap 'kill "$program" 2>/dev/null; cat "$output"; rm -f "$output"; exit 124' TERM INT
  for attempt in 1 2 3; do
    wine "$@" </dev/null >"$output" 2>&1 &
    program=$!
    wait "$program"
    status=$?
    [ -s "$output" ] && break
    echo "wine-run: $1 started with no output (attempt $attempt)" >&2
    [ "$status" = 0 ] && status=1
    sleep 2
  done
  trap - TERM INT
  cat "$output"
  rm -f "$output"
  return $status
}

case " $* " in
  *" --gtest_list_tests "* | *" --gtest_filter="*)
    run_gtest_program "$@"
    exit $? ;;
esac
exec wine "$@"
