#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-defaults.sh"
# CTest lists a test program's cases through this script before the tests run, and one failed
# listing stops the whole run. A program start that Wine fails now and then (no output at all) is
# tried again; a program that lists its cases never prints nothing.
# (The listing goes through a file: a Wine process that the start brings up would hold a pipe
# open after the program ends.)
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  listing=$(mktemp)
  trap 'rm -f "$listing"' EXIT
  for attempt in 1 2 3; do
    wine "$@" </dev/null >"$listing" 2>/dev/null
    status=$?
    if [ $status -eq 0 ] && [ -s "$listing" ]; then
      cat "$listing"
      exit 0
    fi
    echo "wine-run: listing the cases of $1 failed (exit $status, attempt $attempt)" >&2
    sleep 2
  done
  exit $status
fi
# A test case's run: its output goes through a file as well, and the script ends when the program
# does, so that a Wine process the program brought up (a service, the desktop) cannot keep CTest
# waiting on the output pipe after the case has ended.
if [[ " $* " == *" --gtest_filter="* ]]; then
  output=$(mktemp)
  wine "$@" </dev/null >"$output" 2>&1 &
  program=$!
  trap 'kill "$program" 2>/dev/null; cat "$output"; rm -f "$output"; exit 124' TERM INT
  wait "$program"
  status=$?
  cat "$output"
  rm -f "$output"
  exit $status
fi
exec wine "$@"
