#!/usr/bin/env python3
"""The clients the end-to-end cases download, published once per test run.

  published_clients.py publish <korvane-publish> <served folder> <fixture folder> [<Tolvar.exe>]
      writes each client's files to <fixture folder>/sources/<name>/ and publishes it with the
      build machine's own korvane-publish (no Wine) as Startup<V>.pkg and Startup<V>.crc in the
      served folder, signed as the build tree's test publisher (KORVANE_TEST_SIGNING_DIR, whom the
      local deployment names): the signed index and the chunk file beside them;
      <fixture folder>/clients.json names them. CTest runs this once per run as the setup of the
      fixture korvane_e2e_clients.
  published_clients.py show <fixture folder> <name>
      prints the client's version and source folder, separated by a tab (for shell tests).

The published files are shared by every case and only read: a case that needs another client
publishes its own, under a version of its own. The version file (ClientVersionSID.txt) is each
case's own; a case writes it sealed (publish_versions) and removes it when done (remove_versions).

The cases run the launcher with the pin on (KORVANE_SIGNED_UPDATES=on), as a product deployment
does, so what they download comes the signed way.
"""
import json
import os
import random
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from dataclasses import asdict, dataclass

import client_files

HERE = os.path.dirname(os.path.abspath(__file__))
INDEX = "clients.json"


@dataclass(frozen=True)
class Client:
    name: str
    version: str
    game: bool = False       # the signed sample game, when the build has one; else an unsigned stand-in
    xx: bool = True          # xxHash32 checksums in the manifest
    extra_bytes: int = 0     # one incompressible file of this size, so a slow server takes a while


CLIENTS = (
    # Forced-arguments download and the game inside the launcher's frame.
    Client("game", "7.0.e2e", game=True),
    # What the admin stub's version file names for server 3 (auto-login, the installer's first run).
    Client("auto_login", "1.0.7", xx=False),
    # Served slowly (nginx's limit rate for "*.slow" packages): a download that can be watched.
    Client("slow", "9.0.e2e.slow", extra_bytes=7 << 20),
    # Its package's server drops every connection ("*.dead.pkg" in the test nginx).
    Client("dead", "9.2.e2e.dead"),
    Client("login_slow", "9.2.e2e.login.slow", extra_bytes=1 << 20),
    # A game without a signature.
    Client("unsigned_game", "9.3.e2e.refused"),
)

EXTRA_FILE = os.path.join("Data", "大型資源.pak")


def _write_source(client, folder, game_path):
    shutil.rmtree(folder, ignore_errors=True)
    client_files.make(folder, game_path if client.game else None)
    if client.extra_bytes:
        with open(os.path.join(folder, EXTRA_FILE), "wb") as f:
            f.write(random.Random(client.name).randbytes(client.extra_bytes))


def signing_identity():
    """The --sign-cert/--sign-key options of the build tree's test publisher."""
    folder = os.environ.get("KORVANE_TEST_SIGNING_DIR")
    if not folder:
        raise RuntimeError("KORVANE_TEST_SIGNING_DIR is not set: the end-to-end files are published signed")
    return ["--sign-cert", os.path.join(folder, "publisher.crt"), "--sign-key", os.path.join(folder, "publisher.key")]


def _publish(publisher, client, source, served):
    command = [publisher, "client", "--source", source, "--version", client.version, "--out", served,
               "--jobs", "2"] + (["--xx"] if client.xx else []) + signing_identity()
    done = subprocess.run(command, capture_output=True, timeout=600)
    if done.returncode != 0:
        raise RuntimeError("%s (status %d):\n%s%s" % (" ".join(command), done.returncode,
                                                      done.stdout.decode(errors="replace"),
                                                      done.stderr.decode(errors="replace")))
    for suffix in (".pkg", ".crc", ".idx", ".idx.sig", ".chk"):
        if not os.path.isfile(os.path.join(served, "Startup%s%s" % (client.version, suffix))):
            raise RuntimeError("korvane-publish left no Startup%s%s in %s" % (client.version, suffix, served))


def publish_all(publisher, served, folder, game_path=None):
    os.makedirs(served, exist_ok=True)
    os.makedirs(folder, exist_ok=True)
    index_path = os.path.join(folder, INDEX)
    if os.path.exists(index_path):
        os.remove(index_path)  # a run that fails half-way leaves no index that looks complete

    def one(client):
        source = os.path.join(folder, "sources", client.name)
        _write_source(client, source, game_path)
        _publish(publisher, client, source, served)
        return client.name, dict(asdict(client), source=source)

    # Three at a time: the machine runs other tests meanwhile.
    with ThreadPoolExecutor(max_workers=3) as pool:
        index = dict(pool.map(one, CLIENTS))
    with open(index_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(index, f, ensure_ascii=False, indent=1)
    os.replace(index_path + ".tmp", index_path)
    for name, entry in index.items():
        print("published %s: version %s from %s" % (name, entry["version"], entry["source"]))


@dataclass(frozen=True)
class Published:
    version: str
    source: str


def client(name, folder=None):
    """A client the fixture published (its folder: KORVANE_E2E_CLIENTS unless given)."""
    folder = folder or os.environ.get("KORVANE_E2E_CLIENTS")
    if not folder:
        raise AssertionError("KORVANE_E2E_CLIENTS is not set: the test needs the fixture korvane_e2e_clients")
    try:
        with open(os.path.join(folder, INDEX), encoding="utf-8") as f:
            entry = json.load(f)[name]
    except FileNotFoundError:
        raise AssertionError("no %s in %s: the setup test e2e_published_clients has not run (or failed)"
                             % (INDEX, folder)) from None
    except KeyError:
        raise AssertionError("the fixture publishes no client named %r" % name) from None
    return Published(entry["version"], entry["source"])


VERSION_FILES = ("ClientVersionSID.txt", "ClientVersionSID.txt.seal", "ClientVersionSID.txt.seal.sig")


def publish_versions(publisher, served, server_versions, default="0.0.1"):
    """Writes the served ClientVersionSID.txt, sealed by the test publisher: {server id: version},
    with the host's korvane-publish."""
    command = [publisher, "versions", "--out", served, "--default", default] + signing_identity()
    for server, version in server_versions.items():
        command += ["--server", "%s=%s" % (server, version)]
    done = subprocess.run(command, capture_output=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("korvane-publish versions failed: %s" % (done.stdout + done.stderr).decode(errors="replace"))


def remove_versions(served):
    """Removes the served version file and its seal."""
    for name in VERSION_FILES:
        path = os.path.join(served, name)
        if os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    if len(sys.argv) in (5, 6) and sys.argv[1] == "publish":
        try:
            publish_all(*sys.argv[2:5], sys.argv[5] if len(sys.argv) == 6 else None)
        except RuntimeError as error:
            sys.exit("published_clients: " + str(error))
    elif len(sys.argv) == 4 and sys.argv[1] == "show":
        try:
            found = client(sys.argv[3], sys.argv[2])
        except AssertionError as error:
            sys.exit("published_clients: " + str(error))
        print("%s\t%s" % (found.version, found.source))
    else:
        sys.exit(__doc__)
