"""The reliability suite as one table: how the server misbehaves, what the player's folder holds
before the run, which program runs, and what must hold afterwards.

Columns of a row (Case):
  name     the test's name, and the first part of every URL of the case
  serve    {file kind: fault} (kinds "sid", "crc", "pkg"; faults from faults.py); unlisted kinds
           are served well from the published site
  state    the launcher folder before the run: "fresh" (empty), "installed" (version 1.0
           installed and its manifest stored), "damaged" (installed, three files damaged);
           "-2.0" appended means version 2.0
  run      Sync(...) (korvane-sync), Verify(...) (korvane-publish verify), or a loop
  exit     the expected exit code
  expect   checks on the files, the output, the server's log and the peak memory
  setup    an extra step on the folder before the run (links, mounts, leftovers)
  wine     False when the case cannot run under Wine
"""
import os
import re

from faults import (FailFirst, HoldFirstRun, IgnoreRange, LyingHead, OneRangeOnly, OtherBytes, OtherTotal, Overlong, Redirect, Reset,
                    Serve, Short, Silent, SilentAfterHead, SilentAfterHeaders, StallAt, Status, Throttle, Trickle,
                    WrongContentRange, Zeros)

# Short windows for the cases about slow servers (the defaults would make each case take minutes).
FAST_LIMITS = ["--min-speed", "1024/2"]

# Peak memory allowed above the idle tool: the engine's budget (the site's LZMA dictionaries are
# far smaller than a MiB, so none is added).
BUDGET_MIB = 64


class Case:
    def __init__(self, name, serve=None, state="fresh", run=None, exit=0, expect=(), setup=None, wine=True,
                 fault=""):
        self.name = name
        self.serve = serve or {}
        self.state = state
        self.run = run or Sync()
        self.exit = exit
        self.expect = list(expect)
        self.setup = setup
        self.wine = wine
        self.fault = fault


# --- what runs ---------------------------------------------------------------------------------
class Sync:
    """korvane-sync. `mirror` gives it two servers: first the case's misbehaving one ("case") or an
    address where nothing listens ("refused"), then the case's healthy mirror; "refused-then-case":
    the address where nothing listens, then the case's misbehaving server."""

    def __init__(self, sid="501", extra=(), version=None, mirror=None, pinned=False):
        self.sid = sid
        self.extra = list(extra)
        self.version = version
        self.mirror = mirror
        self.pinned = pinned  # --publisher: the test publisher's signed version (503=3.0)

    def arguments(self, ctx):
        servers = ["--server", ctx.url]
        if self.mirror == "refused-then-case":
            servers = ["--server", ctx.refused_url(), "--server", ctx.url]
        elif self.mirror:
            first = ctx.refused_url() if self.mirror == "refused" else ctx.url
            servers = ["--server", first, "--server", ctx.url[:-1] + "~mirror/"]
        args = servers + ["--sid", self.sid, "--dir", ctx.programs.host(ctx.folder)] + self.extra
        if self.version:
            args += ["--force-version", self.version]
        if self.pinned:
            args += ["--publisher", ctx.publisher_pin()]
        return ctx.programs.sync, args


class Verify:
    def __init__(self, version="1.0", extra=()):
        self.version = version
        self.extra = list(extra)

    def arguments(self, ctx):
        return ctx.programs.publish, ["verify", "--server", ctx.url, "--version", self.version] + self.extra


class KillLoop:
    """`rounds` runs of `run`, each killed with SIGKILL after a random moment below `within`
    seconds, then one run that must finish."""

    def __init__(self, run, rounds=5, within=1.5, chunks_once=None):
        self.run = run
        self.rounds = rounds
        self.within = within
        # A signed version (e.g. "3.0"): the last run fetches no chunk the killed runs staged.
        self.chunks_once = chunks_once


class KillAtStall:
    """One run of `run` held by the server's StallAt fault midway through the package, killed with
    SIGKILL once its resume record shows every byte sent so far on disk; then one run that must
    finish."""

    def __init__(self, run, record="Startup2.0.pkg.resume"):
        self.run = run
        self.record = record


class TwoAtOnce:
    """`trials` times: the folder is set to the case's state, a first run starts, and a second one
    starts while the server holds the first inside its download (give the row's "pkg" the fault
    HoldFirstRun). The first is let go once the second has shown that it decided: the path
    `decided` (below the launcher folder) exists, or the second run ended."""

    def __init__(self, run, decided="Publish0/PackageLock.ins", trials=1):
        self.run = run
        self.decided = decided
        self.trials = trials


# --- what must hold -------------------------------------------------------------------------
class Installed:
    """Every file of the version's client is in the client folder, byte for byte."""

    def __init__(self, version="1.0", client="Publish"):
        self.version = version
        self.client = client

    def check(self, ctx):
        return ctx.compare_client(self.version, self.client)


class Kept:
    """The client folder is exactly as it was before the run (bad bytes were never put in place)."""

    def check(self, ctx):
        return ["client folder changed: " + line for line in ctx.client_changes()]


class StoredManifest:
    """The launcher folder still holds the good manifest of the version."""

    def __init__(self, version="1.0"):
        self.version = version

    def check(self, ctx):
        return ctx.compare_stored_manifest(self.version)


class NoTemporaries:
    def check(self, ctx):
        return ["temporary file left: " + path for path in ctx.temporaries()]


class Says:
    def __init__(self, pattern):
        self.pattern = pattern

    def check(self, ctx):
        return [] if re.search(self.pattern, ctx.output) else ["output lacks /%s/" % self.pattern]


class Never:
    def __init__(self, pattern):
        self.pattern = pattern

    def check(self, ctx):
        return ["output has /%s/" % self.pattern] if re.search(self.pattern, ctx.output) else []


class PeakMemory:
    def __init__(self, budget_mib=BUDGET_MIB):
        self.budget_mib = budget_mib

    def check(self, ctx):
        return ctx.check_memory(self.budget_mib)


class Requests:
    """At most `at_most` requests of `method` for the file kind, and at most `bytes_at_most` body
    bytes sent for them."""

    def __init__(self, kind, method="GET", at_most=None, bytes_at_most=None):
        self.kind = kind
        self.method = method
        self.at_most = at_most
        self.bytes_at_most = bytes_at_most

    def check(self, ctx):
        lines = [l for l in ctx.server_log() if l[0] == self.method and l[1] == self.kind]
        problems = []
        if self.at_most is not None and len(lines) > self.at_most:
            problems.append("%d %s requests for %s (at most %d)" % (len(lines), self.method, self.kind, self.at_most))
        sent = sum(int(l[4]) for l in lines)
        if self.bytes_at_most is not None and sent > self.bytes_at_most:
            problems.append("%d bytes of %s sent (at most %d)" % (sent, self.kind, self.bytes_at_most))
        return problems


class Mirrors:
    """Which mirror served what: the first (misbehaving) mirror got at most `first_at_most` GET
    requests of each kind named (one each: it was left at once, never waited for again), and the
    healthy second mirror served every kind in `second`."""

    def __init__(self, first_at_most=None, second=(), second_idle=False):
        self.first_at_most = first_at_most or {}
        self.second = second
        self.second_idle = second_idle

    def check(self, ctx):
        lines = [l for l in ctx.server_log() if l[0] == "GET"]
        problems = []
        for kind, most in self.first_at_most.items():
            count = sum(1 for l in lines if l[1] == kind and l[5] != "mirror")
            if count > most:
                problems.append("%d GET requests for %s to the first mirror (at most %d)" % (count, kind, most))
        for kind in self.second:
            if not any(l[1] == kind and l[5] == "mirror" and l[3] in ("200", "206") for l in lines):
                problems.append("the second mirror never served %s" % kind)
        if self.second_idle and any(l[5] == "mirror" for l in lines):
            problems.append("the second mirror was asked although the first was healthy")
        return problems
class FetchedAfterKill:
    """The run after the one killed at the server's StallAt got at most `fraction` of the file
    kind's bytes (`size_of`, a site path, says how many the file has)."""

    def __init__(self, kind, size_of, fraction):
        self.kind = kind
        self.size_of = size_of
        self.fraction = fraction

    def check(self, ctx):
        lines = [l for l in ctx.server_log() if l[0] == "GET" and l[1] == self.kind]
        size = os.path.getsize(os.path.join(ctx.args.site, self.size_of))
        with open(ctx.server_file(".stalled")) as handle:
            stalled_at = int(handle.read())  # what the killed run got
        later = sum(int(l[4]) for l in lines) - stalled_at
        if later > self.fraction * size:
            return ["%d of %d bytes of %s fetched again after the kill (at most %d%%)" %
                    (later, size, self.kind, round(self.fraction * 100))]
        return []


class NothingOutside:
    """No file appeared or changed outside the launcher folder."""

    def check(self, ctx):
        return ["written outside: " + line for line in ctx.outside_changes()]


# --- the table ---------------------------------------------------------------------------------
MANIFEST_LIMIT = 16 << 20

CASES = [
    # The well-behaved server: the baselines every other row differs from.
    Case("good", expect=[Installed(), NoTemporaries(), Never("nothing fetched"), PeakMemory()]),
    Case("good_current", state="installed", expect=[Installed(), Says("nothing fetched")]),
    Case("good_damaged", state="damaged", expect=[Installed(), Says("ranged requests")]),
    Case("good_update", state="installed", run=Sync(sid="502"), expect=[Installed("2.0"), NoTemporaries()]),
    Case("verify_good", run=Verify(), expect=[Says("all .* entries match")]),

    # 1. Two runs on one launcher folder.
    Case("two_runs_fresh", serve={"pkg": HoldFirstRun()}, run=TwoAtOnce(Sync()), fault="1",
         expect=[Installed(), Installed(client="Publish0"), StoredManifest(), NoTemporaries()]),
    Case("two_runs_update", serve={"pkg": HoldFirstRun()}, state="installed", run=TwoAtOnce(Sync(sid="502")),
         fault="1",
         expect=[Installed("2.0"), Installed("2.0", client="Publish0"), StoredManifest("2.0"), NoTemporaries()]),

    # 2. Manifests without a root element (or its attributes) are missing, and never stored.
    Case("manifest_zeros_fresh", serve={"crc": Serve("hostile/zeros.crc")}, exit=4, fault="2",
         expect=[Never("matches"), Never("nothing fetched"), NoTemporaries()]),
    Case("manifest_noattrs_fresh", serve={"crc": Serve("hostile/noattrs.crc")}, exit=4, fault="2",
         expect=[Never("matches"), Never("nothing fetched")]),
    Case("manifest_zeros_kept", serve={"crc": Serve("hostile/zeros.crc")}, state="damaged", fault="2",
         expect=[Installed(), StoredManifest()]),
    Case("manifest_nul_kept", serve={"crc": Serve("hostile/nul.crc")}, state="damaged", fault="2",
         expect=[Installed(), StoredManifest()]),
    Case("manifest_junk_kept", serve={"crc": Serve("hostile/junk.crc")}, state="damaged", fault="2",
         expect=[Installed(), StoredManifest()]),
    Case("manifest_rawjunk_kept", serve={"crc": Serve("hostile/rawjunk.crc")}, state="damaged", fault="2",
         expect=[Installed(), StoredManifest()]),
    Case("manifest_noattrs_kept", serve={"crc": Serve("hostile/noattrs.crc")}, state="damaged", fault="2",
         expect=[Installed(), StoredManifest()]),

    # Manifests that list no file the launcher could install are no manifest; an entry without
    # its checksum is refused, never taken as matching.
    Case("manifest_other_root", serve={"crc": Serve("hostile/otherroot.crc")}, exit=4,
         expect=[Never("matches"), Never("nothing fetched")]),
    Case("manifest_bare_files", serve={"crc": Serve("hostile/bare-files.crc")}, exit=4,
         expect=[Never("matches"), Never("nothing fetched")]),
    Case("manifest_no_entries", serve={"crc": Serve("hostile/no-entries.crc")}, exit=4,
         expect=[Never("matches"), Never("nothing fetched")]),
    Case("manifest_bare_files_kept", serve={"crc": Serve("hostile/bare-files.crc")}, state="damaged",
         expect=[Installed(), StoredManifest()]),
    Case("manifest_entry_without_checksum",
         serve={"crc": Serve("hostile/no-checksum.crc"), "pkg": Serve("hostile/no-checksum.pkg")}, exit=1,
         expect=[Says("refused"), Never("matches")]),

    # 3. Bytes that do not match the manifest never replace a file.
    Case("republished_package", serve={"pkg": OtherBytes("other/Startup1.0.pkg")}, state="damaged", exit=1,
         fault="3", expect=[Kept(), NoTemporaries()]),
    # A repair asks the package's size once, not before every range; a range answer that gives
    # the package another size (replaced since) is refused.
    Case("ranges_one_size_request", state="damaged", expect=[Installed(), Requests("pkg", method="HEAD", at_most=1)]),
    Case("ranges_package_replaced", serve={"pkg": OtherTotal()}, state="damaged", exit=6,
         expect=[Kept(), NoTemporaries(), Requests("pkg", method="HEAD", at_most=1)]),
    Case("wrong_content_range", serve={"pkg": WrongContentRange()}, state="damaged", exit=6,
         expect=[Kept(), NoTemporaries()]),

    # 4. An entry never unpacks beyond its manifest size.
    Case("entry_bomb", serve={"crc": Serve("hostile/bomb-entries.crc"), "pkg": Serve("hostile/bomb-entries.pkg")},
         state="damaged", exit=1, fault="4", expect=[Kept(), PeakMemory(), NoTemporaries()]),

    # Lzma86 headers that announce a dictionary over 8 MiB are refused before any window is made.
    Case("entry_wide_dictionary",
         serve={"crc": Serve("hostile/wide-dict-entries.crc"), "pkg": Serve("hostile/wide-dict-entries.pkg")},
         state="damaged", exit=1, expect=[Kept(), PeakMemory(), NoTemporaries()]),
    Case("manifest_wide_dictionary", serve={"crc": Serve("hostile/wide-dict.crc")}, exit=4,
         expect=[PeakMemory(), NoTemporaries()]),
    Case("verify_wide_dictionary",
         serve={"crc": Serve("hostile/wide-dict-entries.crc"), "pkg": Serve("hostile/wide-dict-entries.pkg")},
         run=Verify(), exit=1, expect=[PeakMemory()]),

    # 5 and 14. Manifests are bounded in declared, unpacked and downloaded size.
    Case("manifest_declared_1g", serve={"crc": Serve("hostile/declared1g.crc")}, state="damaged", fault="5",
         expect=[Installed(), StoredManifest(), PeakMemory()]),
    Case("manifest_bomb", serve={"crc": Serve("hostile/bomb.crc")}, state="damaged", fault="5",
         expect=[Installed(), StoredManifest(), PeakMemory()]),
    Case("manifest_oversized", serve={"crc": Serve(Zeros(40 << 20))}, state="damaged", fault="14",
         expect=[Installed(), StoredManifest(), PeakMemory(), NoTemporaries(),
                 Requests("crc", bytes_at_most=MANIFEST_LIMIT)]),

    # 6 and 7. verify reads bounded pieces and survives hostile manifests.
    Case("verify_nested", serve={"crc": Serve("hostile/nested.crc")}, run=Verify(), exit=1, fault="6",
         expect=[Says("nested too deeply")]),
    Case("verify_head_1tib", serve={"crc": LyingHead(1 << 40)}, run=Verify(), exit=1, fault="7",
         expect=[PeakMemory(), Says("larger than")]),
    Case("verify_refused_names",
         serve={"crc": Serve("hostile/refused-names.crc"), "pkg": Serve("hostile/refused-names.pkg")}, run=Verify(),
         exit=1, expect=[Never("\x1b"), Never("\x07"), Says(r"esc\\x1b\[2J"), Says(r"Data/nul: the launcher would refuse"),
                         Says("longer than Windows allows"), Says("temporary suffix")]),
    Case("refused_names_sync",
         serve={"crc": Serve("hostile/refused-names.crc"), "pkg": Serve("hostile/refused-names.pkg")}, exit=1,
         expect=[Installed(), NothingOutside(), Says("4 manifest entries were refused"), Never("\x1b")]),
    Case("verify_deadline", serve={"pkg": Throttle(4096)}, run=Verify(extra=FAST_LIMITS + ["--deadline", "4"]),
         exit=1, expect=[Says("deadline of 4 s")]),
    Case("verify_big_entry", serve={"crc": Serve("hostile/bigentry.crc"), "pkg": Serve(Zeros(256 << 20))},
         run=Verify(), exit=1, fault="7", expect=[PeakMemory(), Says("CRC-32C")]),

    # 8. Deadlines: a minimum speed over a window, and a bound on the run's retries.
    Case("trickle_manifest", serve={"crc": Trickle()}, run=Sync(extra=FAST_LIMITS), exit=4, fault="8",
         expect=[Says("too slow"), NoTemporaries()]),
    Case("trickle_package", serve={"pkg": Trickle()}, run=Sync(extra=FAST_LIMITS), exit=6, fault="8",
         expect=[Says("too slow"), NoTemporaries()]),
    Case("trickle_ranges", serve={"pkg": Trickle()}, state="damaged", run=Sync(extra=FAST_LIMITS), exit=6,
         fault="8", expect=[Kept(), Says("too slow")]),
    Case("silent_after_headers", serve={"pkg": SilentAfterHeaders()}, run=Sync(extra=FAST_LIMITS), exit=6,
         fault="8", expect=[NoTemporaries()]),
    Case("verify_silent_after_head", serve={"crc": SilentAfterHead()}, run=Verify(extra=FAST_LIMITS), exit=1,
         fault="8"),
    Case("silent_server", serve={"sid": Silent(), "crc": Silent(), "pkg": Silent()}, run=Sync(extra=FAST_LIMITS),
         exit=3, fault="8"),

    # 9. "nothing fetched" only when a manifest was there and everything matched it.
    Case("no_manifest", serve={"crc": Status(404)}, exit=4, fault="9", expect=[Never("nothing fetched")]),

    # 10 and 11. Version texts: cut entries dropped, unsafe versions refused and shown escaped.
    Case("version_line_over_limit", serve={"sid": Serve("hostile/sid-long.txt")}, fault="10",
         expect=[Installed("2.0"), Says(r"version 2\.0\b")]),
    Case("version_line_over_text_limit", serve={"sid": Serve("hostile/sid-long.txt")}, exit=3, fault="10",
         run=Sync(extra=["--max-manifest", "2048"]), expect=[Never(r"version \d")]),
    Case("version_line_nul", serve={"sid": Serve("hostile/sid-nul.txt")}, exit=3, fault="10",
         expect=[Never(r"version \d")]),
    Case("version_escape", serve={"sid": Serve("hostile/sid-escape.txt")}, exit=3, fault="11",
         expect=[Never("\x1b"), Never("\x07"), Says(r"\\x1b")]),
    Case("version_c1_control", serve={"sid": Serve("hostile/sid-c1.txt")}, exit=3, fault="11",
         expect=[Never("\u009b")]),
    Case("version_colon", serve={"sid": Serve("hostile/sid-colon.txt")}, exit=3, fault="11"),
    Case("version_question", serve={"sid": Serve("hostile/sid-question.txt")}, exit=3, fault="11"),

    # 12. Temporaries of a killed run are removed by the next run; a lying HEAD leaves none.
    Case("leftover_temporaries", state="damaged", setup="leftovers", fault="12",
         expect=[Installed(), NoTemporaries()]),
    Case("killed_during_install", serve={"pkg": Throttle(3 << 20)}, run=KillLoop(Sync(sid="502")), fault="12",
         expect=[Installed("2.0"), NoTemporaries()]),
    # A full install killed at half its package fetches at most 55 % of it on the next run.
    Case("killed_at_half_resumes", serve={"pkg": StallAt(5 << 20)}, run=KillAtStall(Sync(sid="502")), fault="beyond",
         expect=[Installed("2.0"), NoTemporaries(), FetchedAfterKill("pkg", "Startup2.0.pkg", 0.55),
                 Says("package continued")]),
    # An update from chunks killed at random points: the rerun ends exact and fetches no chunk
    # that a killed run already staged. The chunk file is served so slowly that no killed run can
    # finish (its largest request, 230 KB, takes 3.6 s), while the smaller ones can be staged.
    Case("chunks_killed_anywhere", serve={"chk": Throttle(64 << 10)}, state="installed-2.0",
         run=KillLoop(Sync(sid="503", pinned=True), rounds=6, within=3.0, chunks_once="3.0"), fault="beyond",
         expect=[Installed("3.0"), NoTemporaries(), Says("chunk plan")]),
    # The chunks of an update come in one multi-range request, answered multipart; from a server
    # that answers several ranges with the whole file, range by range after that first answer.
    Case("chunks_multipart", state="installed-2.0", run=Sync(sid="503", pinned=True), fault="beyond",
         expect=[Installed("3.0"), NoTemporaries(), Says(r"chunks fetched: \d+ bytes in 1 requests"),
                 Requests("chk", at_most=1)]),
    Case("chunks_one_range_only", serve={"chk": OneRangeOnly()}, state="installed-2.0",
         run=Sync(sid="503", pinned=True), fault="beyond",
         expect=[Installed("3.0"), NoTemporaries(), Says(r"chunks fetched: \d+ bytes in 6 requests"),
                 Requests("chk", at_most=6)]),
    Case("lying_head_manifest", serve={"crc": LyingHead(1 << 40)}, exit=4, fault="12",
         expect=[NoTemporaries(), Says("larger than")]),
    Case("lying_head_package", serve={"pkg": LyingHead(1 << 40)}, expect=[Installed(), NoTemporaries()]),

    # 13. Writes never leave the client folder, whatever its subfolders are.
    Case("linked_subfolder", state="damaged", setup="link-subfolder", exit=1, fault="13",
         expect=[NothingOutside(), Says("link")]),
    Case("linked_file", state="damaged", setup="link-file", fault="13", expect=[NothingOutside()]),
    # Nor the launcher folder: links at the names of its temporary and lock files are never
    # written through.
    # (Under Wine a POSIX link shows no reparse point: the lock files open its target, which is
    # never written, but the two locks then share it and the run waits.)
    Case("linked_launcher_files", setup="link-launcher-files", wine=False,
         expect=[Installed(), NothingOutside(), NoTemporaries()]),
    Case("hardlinked_launcher_files", setup="hardlink-launcher-files",
         expect=[Installed(), NothingOutside(), NoTemporaries()]),

    # Beyond the faults: what a player on a bad line needs.
    Case("range_ignored_full", serve={"pkg": IgnoreRange()}, run=Sync(sid="502"), fault="beyond",
         expect=[Installed("2.0"), NoTemporaries()]),
    Case("range_ignored_partial", serve={"pkg": IgnoreRange()}, state="damaged-2.0", run=Sync(sid="502"),
         fault="beyond", expect=[Installed("2.0")]),
    Case("overlong_body", serve={"pkg": Overlong()}, state="damaged", fault="beyond", expect=[Installed()]),
    Case("range_fails_once", serve={"pkg": FailFirst(1)}, state="damaged", fault="beyond", expect=[Installed()]),
    Case("package_fails_once", serve={"pkg": FailFirst(1)}, fault="beyond", expect=[Installed()]),
    Case("manifest_head_503_once", serve={"crc": FailFirst(1, Status(503), method="HEAD")}, expect=[Installed()]),
    Case("manifest_head_reset_once", serve={"crc": FailFirst(1, method="HEAD")}, expect=[Installed()]),
    Case("manifest_fails_once", serve={"crc": FailFirst(1)}, expect=[Installed()]),
    Case("kept_package_repair", state="damaged", setup="kept-package",
         expect=[Installed(), Requests("pkg", at_most=0), Says("written from the package kept on disk"),
                 Never("nothing fetched")]),
    Case("kept_package_small_disk", setup="kept-package-small-disk", run=Sync(sid="502"),
         expect=[Installed("2.0"), Requests("pkg", at_most=0), NoTemporaries()]),
    Case("full_disk", setup="full-disk", run=Sync(sid="502"), exit=6, fault="beyond",
         expect=[Says("disk space"), Requests("pkg", at_most=0), NoTemporaries()]),
    Case("disk_fills_midway", setup="file-size-limit", run=Sync(sid="502"), exit=6, fault="beyond", wine=False,
         expect=[Says("cannot write"), Requests("pkg", at_most=1), NoTemporaries()]),
    Case("package_gives_up", serve={"pkg": Status(500)}, exit=6, fault="beyond",
         expect=[Says("gave up|could not be fetched"), NoTemporaries()]),
    Case("refused_entries", serve={"crc": Serve("hostile/unsafe.crc"), "pkg": Serve("hostile/unsafe.pkg")},
         exit=1, fault="beyond", expect=[Installed(), NothingOutside(), Says("refused")]),
    Case("readonly_launcher_folder", state="damaged", setup="read-only", exit=5, fault="beyond",
         expect=[Kept(), Says("lock")]),
    Case("readonly_subfolder", state="damaged", setup="read-only-subfolder", exit=1, fault="beyond",
         expect=[Says("read-only|access denied"), Says("stale: Data/Maps/map04.bin")]),

    # Held before and kept as they are.
    # A ranged repair the server never answers whole gave up (6), as a full download does.
    Case("short_body", serve={"pkg": Short()}, state="damaged", exit=6, expect=[Kept(), NoTemporaries()]),
    Case("reset_package", serve={"pkg": Reset()}, state="damaged", exit=6, expect=[Kept(), Never("matches")]),
    Case("redirected", serve={"sid": Redirect("good"), "crc": Redirect("good"), "pkg": Redirect("good")},
         expect=[Installed()]),
    Case("version_file_error", serve={"sid": Status(500)}, exit=3),
    Case("version_bom", serve={"sid": Serve("hostile/sid-bom.txt")}, expect=[Installed(), Says(r"version 1\.0\b")]),
    Case("force_version_climbs", run=Sync(version="../../x"), exit=2,
         expect=[Says("not a usable version"), Requests("sid", at_most=0)]),
    Case("verify_republished", serve={"pkg": OtherBytes("other/Startup1.0.pkg")}, run=Verify(), exit=1,
         expect=[Says("problems")]),

    # Mirrors: a first mirror that fails a request in any way is left at once, for the rest of the
    # run, and the second one serves; the install is exact. (Short stall limits: the first
    # mirror's one stall is all the time the run loses.)
    Case("mirror_refused", run=Sync(mirror="refused"),
         expect=[Installed(), NoTemporaries(), Mirrors(second=("sid", "crc", "pkg")),
                 Says("left for this run .*ClientVersionSID.txt")]),
    Case("mirror_503_version", serve={"sid": Status(503)}, run=Sync(mirror="case"),
         expect=[Installed(), Mirrors({"sid": 1, "crc": 0, "pkg": 0}, ("sid", "crc", "pkg")),
                 Says(r"left for this run \(ClientVersionSID\.txt: the server's answer was an error")]),
    Case("mirror_503_package", serve={"pkg": Status(503)}, run=Sync(mirror="case"),
         expect=[Installed(), NoTemporaries(), Mirrors({"pkg": 1}, ("pkg",)),
                 Says(r"Startup1\.0\.crc served by http://[^ ]*/mirror_503_package/"),
                 Says(r"Startup1\.0\.pkg served by http://[^ ]*~mirror/")]),
    Case("mirror_silent", serve={"sid": Silent(), "crc": Silent(), "pkg": Silent()},
         run=Sync(mirror="case", extra=FAST_LIMITS), expect=[Installed(), Mirrors({"sid": 1, "crc": 0, "pkg": 0})]),
    Case("mirror_silent_package", serve={"pkg": SilentAfterHeaders()}, run=Sync(mirror="case", extra=FAST_LIMITS),
         expect=[Installed(), NoTemporaries(), Mirrors({"pkg": 1}, ("pkg",))]),
    Case("mirror_wrong_package", serve={"pkg": OtherBytes("other/Startup1.0.pkg")}, run=Sync(mirror="case"),
         expect=[Installed(), NoTemporaries(), Mirrors({"pkg": 1}, ("pkg",))]),
    Case("mirror_wrong_ranges", serve={"pkg": OtherBytes("other/Startup1.0.pkg")}, state="damaged",
         run=Sync(mirror="case"), expect=[Installed(), Mirrors({"pkg": 1}, ("pkg",)), Says("ranges served by")]),
    Case("mirror_reset_manifest", serve={"crc": Reset()}, run=Sync(mirror="case"),
         expect=[Installed(), Mirrors({"crc": 1, "pkg": 0}, ("crc", "pkg"))]),
    Case("mirror_reset_ranges", serve={"pkg": Reset()}, state="damaged", run=Sync(mirror="case"),
         expect=[Installed(), Mirrors({"pkg": 1}, ("pkg",))]),
    Case("mirror_healthy_first", run=Sync(mirror="case"),
         expect=[Installed(), Never("left for this run"), Requests("sid", at_most=1), Requests("crc", at_most=1),
                 Mirrors(second_idle=True)]),
    # When every mirror is left, the run fails as it does with one server, and says why each went.
    Case("mirror_all_fail", serve={"pkg": Status(500)}, run=Sync(mirror="refused-then-case"), exit=6,
         expect=[NoTemporaries(), Says(r"every resource server was left: http://127\.0\.0\.1:[0-9]+/mirror_all_fail/ \(ClientVersionSID")]),
]

CASES_BY_NAME = {case.name: case for case in CASES}
SITE = ""


def bind_site(site):
    global SITE
    SITE = site


if __name__ == "__main__":
    print("\n".join(case.name for case in CASES))
