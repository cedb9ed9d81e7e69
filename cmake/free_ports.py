#!/usr/bin/env python3
"""Prints the first port of a block of COUNT consecutive TCP ports that are free on 127.0.0.1
right now, tried from random starts below Linux's ephemeral range (32768 and up), so that no
outgoing connection is given one of them later.

usage: free_ports.py COUNT
"""
import random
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


def main():
    count = int(sys.argv[1])
    rng = random.SystemRandom()
    for _ in range(200):
        first = rng.randrange(LOW, HIGH - count)
        if block_is_free(first, count):
            print(first)
            return 0
    print("no block of %d free ports found" % count, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
