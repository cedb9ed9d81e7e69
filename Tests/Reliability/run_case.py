#!/usr/bin/env python3
"""Runs one row of the reliability table (cases.py) against the running hostile server.

usage: run_case.py CASE --work DIR --site DIR --log DIR --port P --sync PROG --publish PROG
                   [--emulator CMD] [--sanitized]
Exit 0 when every expectation held, 1 otherwise, 77 when the case cannot run here (a mount
needs root, or the case does not run under Wine).
"""
import argparse
import base64
import hashlib
import os
import random
import shutil
import socket
import subprocess
import sys
import time

import cases as case_table
from programs import Programs, finish, kill_group

SKIP = 77
RUN_TIMEOUT = 90  # seconds: a run still going by then hangs, which is itself a failure
DAMAGED = ["Data/文本/對話03.txt", "Data/Maps/map04.bin", "Config/設定.ini"]


def digest(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


def walk_files(root, skip=lambda relative: False):
    """relative path -> digest of every file below root (links are listed, never followed)."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in files + [f for f in folders if os.path.islink(os.path.join(folder, f))]:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if skip(relative):
                continue
            found[relative] = "link:" + os.readlink(path) if os.path.islink(path) else digest(path)
    return found


def differences(before, after):
    lines = []
    for name in sorted(set(before) | set(after)):
        if name not in after:
            lines.append("removed " + name)
        elif name not in before:
            lines.append("added " + name)
        elif before[name] != after[name]:
            lines.append("changed " + name)
    return lines


class Context:
    def __init__(self, case, args):
        self.case = case
        self.args = args
        self.programs = Programs(args.sync, args.publish, args.emulator)
        self.root = os.path.join(args.work, case.name)
        self.folder = os.path.join(self.root, "launcher")
        self.outside = os.path.join(self.root, "outside")
        self.url = "http://127.0.0.1:%d/%s/" % (args.port, case.name)
        self.site = args.site
        self.output = ""
        self.peak_kib = 0
        self.mounts = []
        self.file_size_limit = None
        self.unlistened = None

    def refused_url(self):
        """An address where a connection is refused: a port held bound, never listened on."""
        if self.unlistened is None:
            self.unlistened = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.unlistened.bind(("127.0.0.1", 0))
        return "http://127.0.0.1:%d/%s/" % (self.unlistened.getsockname()[1], self.case.name)

    # --- the folder before the run ----------------------------------------------------------
    def reset(self):
        self.unmount()
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.folder)
        os.makedirs(self.outside)
        with open(os.path.join(self.outside, "keep.txt"), "w") as handle:
            handle.write("outside the launcher folder\n")
        state = self.case.state
        version = "2.0" if state.endswith("-2.0") else "1.0"
        if state.startswith("installed") or state.startswith("damaged"):
            self.install(version, "Publish")
        if state.startswith("damaged"):
            for name in DAMAGED:
                path = os.path.join(self.folder, "Publish", name)
                size = os.path.getsize(path)
                with open(path, "r+b") as handle:
                    handle.write(bytes((0x5A,)) * min(size, 64))
        if self.case.setup:
            self.apply_setup(self.case.setup)
        self.client_before = self.client_files()
        self.outside_before = self.outside_files()

    def install(self, version, client):
        shutil.copytree(os.path.join(self.site, "source", version), os.path.join(self.folder, client))
        shutil.copy(os.path.join(self.site, "Startup%s.crc" % version), self.folder)

    def apply_setup(self, setup):
        publish = os.path.join(self.folder, "Publish")
        if setup == "leftovers":
            for path in ["Publish/Data/Maps/map00.bin.ktmp", "Publish/Config/設定.ini.ktmp", "Startup1.0.pkg.td",
                         "Startup1.0.crc.td", "Startup1.0.pkg_3.td"]:
                with open(os.path.join(self.folder, path), "wb") as handle:
                    handle.write(b"left by a killed run")
        elif setup == "link-subfolder":
            shutil.move(os.path.join(publish, "Data/Maps"), os.path.join(self.outside, "Maps"))
            os.symlink(os.path.join(self.outside, "Maps"), os.path.join(publish, "Data/Maps"))
        elif setup == "link-file":
            shutil.move(os.path.join(publish, "Config/設定.ini"), os.path.join(self.outside, "設定.ini"))
            os.symlink(os.path.join(self.outside, "設定.ini"), os.path.join(publish, "Config/設定.ini"))
        elif setup in ("link-launcher-files", "hardlink-launcher-files"):
            # Links where the engine writes in the launcher folder, all to a file outside it.
            target = os.path.join(self.outside, "keep.txt")
            os.makedirs(publish, exist_ok=True)
            plant = os.symlink if setup == "link-launcher-files" else os.link
            for name in ["Startup1.0.pkg.td", "Startup1.0.crc.td", "DownloadLock.ins", "Publish/PackageLock.ins"]:
                plant(target, os.path.join(self.folder, name))
        elif setup == "kept-package":
            shutil.copy(os.path.join(self.site, "Startup1.0.pkg"), self.folder)
        elif setup == "kept-package-small-disk":
            # A disk with room for version 2.0's package and its files, but not for a second copy
            # of its largest file: what a full download that failed unpacking leaves behind.
            staged = self.folder + ".staged"
            os.makedirs(staged)
            shutil.copy(os.path.join(self.site, "Startup2.0.pkg"), staged)
            self.mount(["-t", "tmpfs", "-o", "size=22m", "tmpfs", self.folder])
            shutil.move(os.path.join(staged, "Startup2.0.pkg"), self.folder)
            os.rmdir(staged)
        elif setup == "full-disk":
            self.mount(["-t", "tmpfs", "-o", "size=4m", "tmpfs", self.folder])
        elif setup == "read-only":
            staged = self.folder + ".staged"
            shutil.move(self.folder, staged)
            os.makedirs(self.folder)
            self.mount(["-t", "tmpfs", "-o", "size=64m", "tmpfs", self.folder])
            for name in os.listdir(staged):
                shutil.move(os.path.join(staged, name), self.folder)
            os.rmdir(staged)
            self.remount_read_only(self.folder)
        elif setup == "read-only-subfolder":
            maps = os.path.join(publish, "Data/Maps")
            self.mount(["--bind", maps, maps])
            self.remount_read_only(maps, bind=True)
        elif setup == "file-size-limit":
            self.file_size_limit = 4 << 20
        else:
            raise ValueError("unknown setup " + setup)

    def mount(self, arguments):
        if os.geteuid() != 0:
            raise Skip("mounting needs root")
        result = subprocess.run(["mount"] + arguments, capture_output=True, text=True)
        if result.returncode != 0:
            raise Skip("mount failed: " + result.stderr.strip())
        self.mounts.append(arguments[-1])

    def remount_read_only(self, path, bind=False):
        options = "remount,bind,ro" if bind else "remount,ro"
        result = subprocess.run(["mount", "-o", options, path], capture_output=True, text=True)
        if result.returncode != 0:
            raise Skip("read-only remount failed: " + result.stderr.strip())

    def unmount(self):
        for path in reversed(self.mounts):
            subprocess.run(["umount", "-l", path], capture_output=True)
        self.mounts = []
        # A run killed by CTest's time limit may have left its mounts behind.
        if os.path.isdir(self.root):
            with open("/proc/mounts") as handle:
                leftover = [line.split()[1] for line in handle if line.split()[1].startswith(self.root + "/")]
            for path in sorted(leftover, reverse=True):
                subprocess.run(["umount", "-l", path], capture_output=True)

    # --- running -------------------------------------------------------------------------------
    def environment(self):
        env = dict(os.environ)
        if self.args.sanitized:
            # Freed blocks held back by AddressSanitizer would count as the engine's memory.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1:detect_leaks=0").lstrip(":")
        return env

    def start(self, run, tag, tell_server=False):
        """Starts `run`; with tell_server its requests name `tag` to the server (/<case>~<tag>/)."""
        base = self.url
        if tell_server:
            self.url = base[:-1] + "~" + tag + "/"
        try:
            program, arguments = run.arguments(self)
        finally:
            self.url = base
        os.environ.update(self.environment())
        output_path = os.path.join(self.root, "output-%s.txt" % tag)
        process = self.programs.start(program, arguments, output_path, self.file_size_limit)
        process.output_path = output_path
        return process

    def finish(self, process, timeout=RUN_TIMEOUT):
        code, peak = finish(process, timeout)
        self.peak_kib = max(self.peak_kib, peak)
        with open(process.output_path, "rb") as handle:
            text = handle.read().decode("utf-8", errors="replace")
        self.output += text
        return code

    def wine_failed_to_start(self, process, code):
        """True when the Windows program ended in failure without a line of output and without
        a request: every run of korvane-sync prints before it ends, so Wine never ran it."""
        if not self.programs.windows or code in (0, None) or self.server_log():
            return False
        return os.path.getsize(process.output_path) == 0

    def clear_server_log(self):
        for name in os.listdir(self.args.log) if os.path.isdir(self.args.log) else []:
            if name in (self.case.name + ".log", self.case.name + ".stalled") or \
                    name.startswith((self.case.name + ".held-", self.case.name + ".release-")):
                os.remove(os.path.join(self.args.log, name))

    def wait_for(self, path, process, timeout=RUN_TIMEOUT):
        """True once `path` exists; False when `process` ended first or the time ran out."""
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    def server_file(self, suffix):
        return os.path.join(self.args.log, self.case.name + suffix)

    # --- what the checks read --------------------------------------------------------------------
    def client_files(self, client="Publish"):
        root = os.path.join(self.folder, client)
        return walk_files(root, skip=lambda r: r == "PackageLock.ins") if os.path.isdir(root) else {}

    def outside_files(self):
        def skip(relative):
            parts = relative.split(os.sep)
            if parts[0] != "launcher":
                return parts[0].startswith("output-")
            name = parts[1] if len(parts) > 1 else ""
            # VerifiedClient.txt: the launcher's record of the last verified client (offline play).
            return (name.startswith("Publish") or name.startswith("Startup") or name.endswith(".ins")
                    or name == "VerifiedClient.txt")
        return walk_files(self.root, skip)

    def compare_client(self, version, client):
        source = os.path.join(self.site, "source", version)
        problems = []
        for name in sorted(walk_files(source)):
            path = os.path.join(self.folder, client, name)
            if not os.path.isfile(path):
                problems.append("%s/%s is missing" % (client, name))
            elif digest(path) != digest(os.path.join(source, name)):
                problems.append("%s/%s differs from version %s" % (client, name, version))
        return problems[:8]

    def compare_stored_manifest(self, version):
        name = "Startup%s.crc" % version
        path = os.path.join(self.folder, name)
        if not os.path.isfile(path):
            return ["the stored manifest %s is gone" % name]
        if digest(path) != digest(os.path.join(self.site, name)):
            return ["the stored manifest %s was replaced" % name]
        return []

    def client_changes(self):
        return differences(self.client_before, self.client_files())

    def outside_changes(self):
        return differences(self.outside_before, self.outside_files())

    def temporaries(self):
        found = []
        for folder, _, files in os.walk(self.root):
            for name in files:
                if name.endswith(".ktmp") or name.endswith(".td"):
                    found.append(os.path.relpath(os.path.join(folder, name), self.root))
        return found

    def publisher_pin(self):
        """The test publisher's certificate SHA-256 (the site's signed version needs it)."""
        path = os.path.join(self.site, "publisher.sha256")
        if not os.path.exists(path):
            raise Skip("the build made no test publisher, so the site has no signed version")
        with open(path) as handle:
            return handle.read()[:64]

    def staged_chunks(self):
        """SHA-256 (hex) of every chunk staged in the launcher folder."""
        found = set()
        for _, _, names in os.walk(os.path.join(self.folder, "Chunks")):
            found.update(name[:-len(".chunk")] for name in names if name.endswith(".chunk"))
        return found

    def chunk_offsets(self, version):
        """{offset in the chunk file: (packed size, SHA-256 hex)} from the version's index."""
        chunks = {}
        with open(os.path.join(self.site, "Startup%s.idx" % version)) as handle:
            following = None
            for line in handle:
                fields = line.split()
                if fields and fields[0] == "file":
                    following = None
                if not fields or fields[0] != "chunk":
                    continue
                size = int(fields[1])
                sha = base64.urlsafe_b64decode(fields[2] + "=").hex()
                packed, offset = size, following
                for field in fields[3:]:
                    if field.startswith("@"):
                        offset = int(field[1:])
                    else:
                        packed = int(field)
                chunks[offset] = (packed, sha)
                following = offset + packed
        return chunks

    def server_log(self):
        try:
            with open(os.path.join(self.args.log, self.case.name + ".log")) as handle:
                return [line.split() for line in handle if line.strip()]
        except FileNotFoundError:
            return []

    def check_memory(self, budget_mib):
        if self.programs.windows:
            return []  # Wine's own footprint would be counted too
        limit = self.idle_kib() + budget_mib * 1024 * (1.5 if self.args.sanitized else 1)
        if self.peak_kib > limit:
            return ["peak memory %d KiB, above the %d KiB allowed (idle %d KiB + %d MiB)" %
                    (self.peak_kib, limit, self.idle_kib(), budget_mib)]
        return []

    def idle_kib(self):
        if not hasattr(self, "_idle"):
            empty = os.path.join(self.root, "idle")
            os.makedirs(empty, exist_ok=True)
            os.environ.update(self.environment())
            process = self.programs.start(self.programs.sync, ["--local", "--force-version", "1.0", "--dir", empty],
                                          os.path.join(self.root, "output-idle.txt"))
            _, self._idle = finish(process, RUN_TIMEOUT)
        return self._idle


class Skip(Exception):
    pass


def run_once(ctx, run):
    process = ctx.start(run, "run")
    code = ctx.finish(process)
    if ctx.wine_failed_to_start(process, code):
        # Seen rarely on a loaded machine: Wine ends the program before its first line. Nothing
        # reached the server or the folder, so one more start is the same run; it is said here.
        print("wine: %s ended (exit %s) before its first line and asked nothing of the server; "
              "started once more" % (os.path.basename(ctx.programs.sync), code))
        process = ctx.start(run, "run")
        code = ctx.finish(process)
    if code != ctx.case.exit:
        return ["exit code %s, expected %d" % ("none: killed after %d s" % RUN_TIMEOUT if code is None else code,
                                               ctx.case.exit)]
    return []


def run_kill_loop(ctx, loop):
    rng = random.Random(ctx.case.name)
    # Under Wine a program starts, and reaches its fetch, about twice as late.
    within = loop.within * (2 if ctx.programs.windows else 1)
    for round_number in range(loop.rounds):
        # The killed runs name themselves to the server: a killed request is logged only once
        # the server notices, which may be after the last run began.
        process = ctx.start(loop.run, "killed-%d" % round_number, tell_server=bool(loop.chunks_once))
        time.sleep(rng.uniform(0.1, within))
        kill_group(process)
        ctx.finish(process)
    ctx.output = ""
    if not loop.chunks_once:
        return run_once(ctx, loop.run)
    staged = ctx.staged_chunks()
    problems = run_once(ctx, loop.run)
    last_run = [line for line in ctx.server_log() if line[5] == "-"]
    return problems + chunks_fetched_again(ctx, loop.chunks_once, staged, last_run)


def chunks_fetched_again(ctx, version, staged, lines):
    """Problems when a request of the last run begins or ends with a chunk an earlier run had
    staged (a request's first and last chunks are always ones it wanted; between them it may read
    through short gaps)."""
    chunks = ctx.chunk_offsets(version)
    ends = {offset + packed - 1: sha for offset, (packed, sha) in chunks.items()}
    problems = []
    for line in lines:
        if line[0] != "GET" or line[1] != "chk" or not line[2].startswith("bytes=") or line[3] != "206":
            continue
        for span in line[2][6:].split(","):
            first, last = (int(x) for x in span.split("-"))
            for sha in (chunks.get(first, (0, None))[1], ends.get(last)):
                if sha in staged:
                    problems.append("chunk %s fetched again (range %s), though staged before" % (sha[:12], span))
    if not staged:
        problems.append("no killed run staged any chunk: the kills never fell inside the fetch")
    return problems


def run_kill_at_stall(ctx, loop):
    """The run is killed at the server's stall, once its record on disk shows the bytes sent."""
    process = ctx.start(loop.run, "killed")
    stalled = ctx.server_file(".stalled")
    problems = []
    if not ctx.wait_for(stalled, process):
        problems.append("the run never reached the server's stall")
    else:
        with open(stalled) as handle:
            at = int(handle.read())
        record = os.path.join(ctx.folder, loop.record)
        deadline = time.monotonic() + RUN_TIMEOUT
        while kept_in_record(record) < at and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if kept_in_record(record) < at:
            problems.append("the record never showed the %d bytes sent before the stall" % at)
    kill_group(process)
    ctx.finish(process)
    ctx.output = ""
    return problems + run_once(ctx, loop.run)


def kept_in_record(path):
    """Bytes a resume record says the unfinished download holds (0 when there is none yet)."""
    try:
        with open(path) as handle:
            return sum(int(line.split()[3]) for line in handle if line.startswith("part "))
    except (OSError, ValueError, IndexError):
        return 0


def run_two_at_once(ctx, pair):
    """The first run is held by the server inside its download; the second starts then, and the
    first is let go only once the second has decided (pair.decided exists)."""
    problems = []
    for trial in range(pair.trials):
        if trial:
            ctx.reset()
            ctx.clear_server_log()
        first_tag, second_tag = "first-%d" % trial, "second-%d" % trial
        first = ctx.start(pair.run, first_tag, tell_server=True)
        if not ctx.wait_for(ctx.server_file(".held-" + first_tag), first):
            problems.append("trial %d: the first run was never held inside its download" % trial)
        second = ctx.start(pair.run, second_tag, tell_server=True)
        if not ctx.wait_for(os.path.join(ctx.folder, pair.decided), second):
            problems.append("trial %d: the second run ended or hung without making %s" % (trial, pair.decided))
        open(ctx.server_file(".release-" + first_tag), "w").close()
        codes = [ctx.finish(first), ctx.finish(second)]
        if codes != [ctx.case.exit] * 2:
            problems.append("trial %d: exit codes %s, expected %d for both" % (trial, codes, ctx.case.exit))
        problems += ["trial %d: %s" % (trial, p) for check in ctx.case.expect for p in check.check(ctx)]
        if problems:
            break
    return problems


def run_case(ctx):
    ctx.reset()
    ctx.clear_server_log()
    run = ctx.case.run
    if isinstance(run, case_table.TwoAtOnce):
        return run_two_at_once(ctx, run)
    if isinstance(run, case_table.KillLoop):
        problems = run_kill_loop(ctx, run)
    elif isinstance(run, case_table.KillAtStall):
        problems = run_kill_at_stall(ctx, run)
    else:
        problems = run_once(ctx, run)
    for check in ctx.case.expect:
        problems += check.check(ctx)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    parser.add_argument("--work", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--sync", required=True)
    parser.add_argument("--publish", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--sanitized", action="store_true")
    args = parser.parse_args()
    args.work, args.site, args.log = (os.path.abspath(p) for p in (args.work, args.site, args.log))
    case = case_table.CASES_BY_NAME[args.case]
    ctx = Context(case, args)
    if ctx.programs.windows and not case.wine:
        print("skipped: the case does not run under Wine")
        return SKIP
    try:
        problems = run_case(ctx)
    except Skip as reason:
        print("skipped:", reason)
        return SKIP
    finally:
        ctx.unmount()
    print("case %s (fault %s): %s" % (case.name, case.fault or "-", "held" if not problems else "FAILED"))
    for problem in problems:
        print("  " + problem)
    if problems or os.environ.get("KORVANE_RELIABILITY_VERBOSE"):
        print("--- output of the run(s) ---")
        print(ctx.output[-6000:])
        print("--- server log ---")
        for line in ctx.server_log()[-40:]:
            print("  " + " ".join(line))
    if not ctx.programs.windows:
        print("peak memory: %d KiB" % ctx.peak_kib)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
