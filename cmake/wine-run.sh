#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-defaults.sh"

# GoogleTest programs (a case's run, or CTest listing the cases): the output goes through a file
# and the script ends when the program does, so that a Wine process the program brought up (a
# service, the desktop) cannot keep CTest waiting on the output pipe afterwards.
run_through_file() {
  local output status
  output=$(mktemp)
  wine "$@" </dev/null >"$output" 2>&1 &
  program=$!
  trap 'kill "$program" 2>/dev/null; cat "$output"; rm -f "$output"; exit 124' TERM INT
  wait "$program"
  status=$?
  trap - TERM INT
  cat "$output"
  rm -f "$output"
  return $status
}

case " $* " in
  *" --gtest_list_tests "*)
    # One failed listing stops the whole CTest run, and Wine now and then fails a program start
    # (no output at all): try again. A program that lists its cases never prints nothing.
    for attempt in 1 2 3; do
      listing=$(run_through_file "$@") && [ -n "$listing" ] && { printf '%s\n' "$listing"; exit 0; }
      echo "wine-run: listing the cases of $1 failed (attempt $attempt)" >&2
      sleep 2
    done
    exit 1 ;;
  *" --gtest_filter="*)
    run_through_file "$@"
    exit $? ;;
esac
exec wine "$@"
