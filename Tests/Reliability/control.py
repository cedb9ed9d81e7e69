#!/usr/bin/env python3
"""Starts (start) or stops (stop) the reliability suite's hostile server. `start` first makes the
published site the server answers from (make_site.py; kept while the tools are the same).
usage: control.py start STATE SITE PORT SYNC PUBLISH [EMULATOR]
       control.py stop STATE
"""
import os
import signal
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


def stop(state):
    pid_file = os.path.join(state, "server.pid")
    try:
        with open(pid_file) as handle:
            pid = int(handle.read())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            os.kill(pid, 0)
            time.sleep(0.05)
    except ProcessLookupError:
        pass
    os.remove(pid_file)


def start(state, site, port, sync, publish, emulator=""):
    os.makedirs(state, exist_ok=True)
    stop(state)
    subprocess.run([sys.executable, os.path.join(HERE, "make_site.py"), site, sync, publish, emulator], check=True)
    log = open(os.path.join(state, "server.out"), "ab")
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "hostile_server.py"), "--port", port, "--site", site,
                               "--log", os.path.join(state, "requests")], stdout=log, stderr=log,
                              stdin=subprocess.DEVNULL, start_new_session=True)
    with open(os.path.join(state, "server.pid"), "w") as handle:
        handle.write(str(server.pid))
    for _ in range(100):
        try:
            urllib.request.urlopen("http://127.0.0.1:%s/_ping" % port, timeout=1).read()
            return
        except OSError:
            time.sleep(0.05)
    sys.exit("the hostile server did not come up on port %s (see %s/server.out)" % (port, state))


if __name__ == "__main__":
    if sys.argv[1] == "start":
        start(*sys.argv[2:])
    else:
        stop(sys.argv[2])
