#!/usr/bin/env bash
# Runs a Windows test program under Wine with the project's private prefix.
# scripts/wine-env.sh boots the prefix, Xvfb and a persistent wineserver before the tests start.
#
#   wine-run.sh <program> [arguments]            any program (the emulator of the Windows builds)
#   wine-run.sh --results <xml> <program> [args]   a GoogleTest program's whole run, once: its
#       results go to <xml>; exits 0 when the program ran to its end (whatever its cases did)
#   KORVANE_GTEST_RESULTS=<xml> wine-run.sh <program> --gtest_filter=<case>
#       one case's result, read from the whole run's <xml> (no Wine start)
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-defaults.sh"
here="$(dirname "${BASH_SOURCE[0]}")"

# GoogleTest programs (their whole run, or CTest listing the cases): the output goes through a file
# and the script ends when the program does, so that a Wine process the program brought up (a
# service, the desktop) cannot keep CTest waiting on the output pipe afterwards. A GoogleTest
# program that ran always prints something; a start that printed nothing at all is Wine failing to
# start the program (not the program failing), so it is started again, at most three times in
# all, and every repeated start is said on the output ("wine-run: ... repeated").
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
    echo "wine-run: $1 started with no output (exit $status), start $attempt of 3 repeated" >&2
    [ "$status" = 0 ] && status=1
  done
  trap - TERM INT
  cat "$output"
  rm -f "$output"
  return $status
}

if [ "${1:-}" = "--results" ]; then
  xml=$2
  shift 2
  rm -f "$xml"
  # Wine reads a path starting with a letter and a colon as a Windows one: Z: is the root.
  run_gtest_program "$@" "--gtest_output=xml:Z:$xml"
  status=$?
  if [ ! -s "$xml" ]; then
    echo "wine-run: $1 wrote no results (exit $status): it ended before its last case" >&2
    exit 1
  fi
  exit 0
fi

if [ -n "${KORVANE_GTEST_RESULTS:-}" ]; then
  for argument in "$@"; do
    case "$argument" in
      --gtest_filter=*)
        exec /usr/bin/python3 "$here/gtest_case_result.py" "$KORVANE_GTEST_RESULTS" "${argument#--gtest_filter=}" ;;
    esac
  done
fi

case " $* " in
  *" --gtest_list_tests "* | *" --gtest_filter="*)
    run_gtest_program "$@"
    exit $? ;;
esac
exec wine "$@"
