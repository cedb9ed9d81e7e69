#!/usr/bin/env python3
"""Prints the first port of a block of COUNT consecutive TCP ports that are free on 127.0.0.1
right now, tried from random starts below Linux's ephemeral range (32768 and up), so that no
outgoing connection is given one of them later. With --avoid, a block that overlaps the one any
other build tree below that folder already took (its CMakeCache.txt) is never given: the build
trees of one checkout run their tests at the same time (scripts/test.sh), with their servers up
at different moments.

usage: free_ports.py COUNT [--avoid BUILD_FOLDER]
"""
import glob
import os
import random
import re
import socket
import sys

LOW, HIGH = 20000, 32768


def block_is_free(first, count):
    held = []
    try:
        for port in range(first, first + count):
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            held.append(sock)
            sock.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        for sock in held:
            sock.close()


def taken_blocks(build_folder):
    """First ports of the blocks the build trees below build_folder keep in their caches."""
    firsts = []
    for cache in glob.glob(os.path.join(build_folder, "*", "CMakeCache.txt")):
        try:
            with open(cache, encoding="utf-8", errors="replace") as handle:
                text = handle.read()
        except OSError:
            continue
        found = re.search(r"^KORVANE_TEST_HTTP_PORT:STRING=(\d+)$", text, re.MULTILINE)
        if found and int(found.group(1)) > 0:
            firsts.append(int(found.group(1)))
    return firsts


def main():
    count = int(sys.argv[1])
    taken = []
    if len(sys.argv) == 4 and sys.argv[2] == "--avoid":
        taken = taken_blocks(sys.argv[3])
    rng = random.SystemRandom()
    for _ in range(200):
        first = rng.randrange(LOW, HIGH - count)
        if any(abs(first - other) < count for other in taken):
            continue
        if block_is_free(first, count):
            print(first)
            return 0
    print("no block of %d free ports found" % count, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
