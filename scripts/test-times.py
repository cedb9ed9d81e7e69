#!/usr/bin/env python3
"""Where a build tree's last CTest run spent its time: the seconds per label (summed over the
tests, so with -j N the sum exceeds the run's wall time), the longest tests, and the tests that
take turns on one lock (RESOURCE_LOCK), whose sum no -j can shorten: the longest such chain
bounds the run from below.

Reads the times CTest keeps in <build>/Testing/Temporary/CTestCostData.txt (each test's mean
time over its runs) and the tests' labels and locks from `ctest --show-only=json-v1`.

usage: scripts/test-times.py <build tree> [--top N]
"""
import argparse
import collections
import json
import os
import subprocess
import sys


def cost_data(build):
    """test name -> seconds, from CTest's own record of the last runs."""
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    times, failed, in_failed = {}, set(), False
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            if line.startswith("---"):
                in_failed = True  # the failed tests' list follows
                continue
            parts = line.split()
            if in_failed and parts:
                failed.add(parts[0])
            elif len(parts) == 3:
                times[parts[0]] = float(parts[2])
    # CTest gives a test that failed a made-up cost (so that it runs first next time): not a time.
    return {name: seconds for name, seconds in times.items() if name not in failed}


def test_properties(build):
    """test name -> {"labels": [...], "locks": [...]} from CTest's listing."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                             check=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        values = {p["name"]: p["value"] for p in test.get("properties", [])}
        found[test["name"]] = {"labels": values.get("LABELS", []),
                               "locks": values.get("RESOURCE_LOCK", [])}
    return found


def summary(times, properties, top):
    lines = []
    per_label = collections.defaultdict(lambda: [0.0, 0])
    per_lock = collections.defaultdict(lambda: [0.0, 0])
    for name, seconds in times.items():
        facts = properties.get(name, {"labels": [], "locks": []})
        for label in facts["labels"] or ["(none)"]:
            per_label[label][0] += seconds
            per_label[label][1] += 1
        for lock in facts["locks"]:
            per_lock[lock][0] += seconds
            per_lock[lock][1] += 1
    lines.append("seconds per label (test-seconds):")
    for label, (seconds, count) in sorted(per_label.items(), key=lambda item: -item[1][0]):
        lines.append("  %-14s %8.1f s over %d tests" % (label, seconds, count))
    lines.append("tests holding one lock, in turn (a lower bound of the run):")
    for lock, (seconds, count) in sorted(per_lock.items(), key=lambda item: -item[1][0]):
        lines.append("  %-26s %8.1f s over %d tests" % (lock, seconds, count))
    lines.append("longest tests:")
    for name, seconds in sorted(times.items(), key=lambda item: -item[1])[:top]:
        lines.append("  %8.1f s  %s" % (seconds, name))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--top", type=int, default=10)
    args = parser.parse_args()
    try:
        times = cost_data(args.build)
    except OSError as error:
        print("test-times: no CTest times in %s (%s): run its tests first" % (args.build, error),
              file=sys.stderr)
        return 1
    print("\n".join(summary(times, test_properties(args.build), args.top)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
