"""Waiting on a condition instead of for a fixed time: a loaded machine can be slower than any
fixed pause, and an idle one need not wait out the pause."""
import time


def until(check, what, timeout=15, interval=0.25):
    """Calls check() until it returns a true value, and returns that value; after timeout seconds
    fails with "not within <timeout> s: <what>"."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("not within %d s: %s" % (timeout, what))
        time.sleep(interval)
