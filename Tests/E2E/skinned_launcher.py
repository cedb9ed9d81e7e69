"""Korvane.exe's skinned windows under Wine, driven with the window probe and checked with
screenshots and the launcher's log.

Usage: skinned_launcher.py <Korvane.exe> <korvane-publish> <work folder> <served folder> <TestCase>
with korvane-publish the build machine's own, and KORVANE_E2E_CLIENTS the clients' fixture folder.

  MainFrame       a plain start: the main frame as the layout says, hover and press pictures,
                  caption drag, minimise, the exit question (Cancel keeps it, OK ends it with 0)
  Download        forced login arguments against a slow server: the loading window's bar grows,
                  its text and second line (speed, time left, bytes) draw, pause stops the
                  transfer and continue goes on, and a complete client is handed to the game
  Failure         a version without any manifest: a failure text and the way back
  DeadServer      the server drops the package's connections: the reason is told in time
  LookupPause     the version file is missing: the launcher can be closed while the lookup waits
  StalledLookup   the version file trickles at a byte a second: the windows keep answering and
                  the exit question appears within a second
  Unverified      a signed version whose package carries a forged file (same CRC-32C): the file is
                  refused, the failure text says the files could not be verified, and the way
                  back works
  OfflinePlay     a client installed and verified, then the resource server drops every
                  connection: the window offers to play offline and the game starts on the click,
                  logged as offline; once a client file changed, nothing is offered

Every case publishes signed as the build tree's test publisher and runs the launcher pinning it
(KORVANE_SIGNED_UPDATES=on in the environment), as a product deployment does; Failure alone runs
it without the pin, as an old, unsigned deployment.
"""
import os
import re
import random
import shutil
import subprocess
import sys
import time
import unittest

import client_files
import probe
import published_clients
import screens
from probe import Rect
from waits import until
from wine_prefix import application_data, wine_output

KORVANE, PUBLISH, WORK, SERVED = sys.argv[1:5]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.environ["KORVANE_WINE_RUN"]

MAIN_SIZE = (1280, 829)
SPLASH_SIZE = (591, 304)
CLOSE_BUTTON = Rect(1161, 166, 1216, 222)
MIN_BUTTON = Rect(1106, 166, 1161, 222)
STATUS_BOX = Rect(440, 200, 591, 220)
DETAIL_BOX = Rect(87, 200, 432, 220)
RETRY, BACK = Rect(440, 228, 504, 252), Rect(512, 228, 576, 252)
OFFLINE = Rect(368, 228, 432, 252)
PAUSE = BACK  # pause and continue take the place of "back" while downloading
BAR_LEFT, BAR_TOP = 87, 175
LOG_LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\] Log:      (.*)$")
SERVER_ID = "501"
WM_NULL = 0


def publish(*args):
    """The build machine's korvane-publish (its paths are this machine's); a client or a version
    file is signed as the test publisher, as a pinning launcher takes it."""
    signed = published_clients.signing_identity() if args[0] in ("client", "versions") else []
    done = subprocess.run([PUBLISH, *args, *signed], capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError("korvane-publish %s failed: %s" % (args[0], done.stdout.decode() + done.stderr.decode()))


def visible_skinned_windows(pid):
    # A loaded machine can take a minute to start a Wine program: a longer guard than the default.
    args = ["list", "--class", "OrrWindow", "--visible"] + (["--pid", pid] if pid is not None else [])
    try:
        return [probe.Window.from_json(d) for d in probe.default().run(*args, timeout=120)]
    except probe.NotFound:
        return []  # none at this moment (one window hidden, the next not yet shown)


class Launcher:
    """One run of Korvane.exe from its install location in the data folder (its log is Launcher.txt beside it)."""

    def __init__(self, name, *args, files=None, fresh=True):
        """files: {name: bytes} written beside the launcher before it starts; fresh=False starts it
        over what an earlier run left in the data folder."""
        self.folder = os.path.join(application_data(), "Mirefell", "tolvarTW")
        if fresh:
            shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)
        os.makedirs(self.folder, exist_ok=True)
        for file_name, data in (files or {}).items():
            with open(os.path.join(self.folder, file_name), "wb") as f:
                f.write(data)
        self.exe = os.path.join(self.folder, "vrel.exe")  # the install location
        shutil.copy(KORVANE, self.exe)
        self.log_path = os.path.join(self.folder, "Launcher.txt")
        # Wine's desktop process starts with the first program that needs it; a probe started
        # while it comes up can wait on its windows for a minute. Let it come up first, from a
        # call whose output nobody reads: the desktop keeps its starter's output pipes open (when
        # the session's own desktop has gone), and a reader of them would wait for it to end.
        subprocess.run([WINE_RUN, os.environ["KORVANE_PROBE"], "list", "--class", "OrrWindow"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.process = probe.start(self.exe, *args, cwd=self.folder, log=os.path.join(WORK, name + ".wine.txt"))
        self.pid = None  # the Windows process id, once a window showed it

    def lines(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return [m.group(1) for m in (LOG_LINE.match(line.rstrip("\r\n")) for line in f) if m]

    def wait_for_line(self, text, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(line.startswith(text) for line in self.lines()):
                return
            if self.process.poll() is not None:
                raise AssertionError("the launcher ended (%s) before logging %r" % (self.process.returncode, text))
            time.sleep(0.25)
        raise AssertionError("no log line %r within %d s; the log:\n%s" % (text, timeout, "\n".join(self.lines())))

    def wait_window(self, size, timeout=60):
        """The visible skinned window of that size."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in visible_skinned_windows(self.pid):
                if (window.rect.width, window.rect.height) == size:
                    self.pid = window.pid
                    return window
            if self.process.poll() is not None:
                raise AssertionError("the launcher ended (%s)" % self.process.returncode)
            time.sleep(0.25)
        raise AssertionError("no visible %dx%d window within %d s" % (size[0], size[1], timeout))

    def answer_exit_question(self, answer):
        box = probe.msgbox(answer=answer, timeout=20)
        assert box.title == "Korvane微端", box
        assert box.text == "確定退出微端嗎？", box
        assert box.default == 2, "Cancel is the default button: %r" % (box,)
        return box

    def ended_with(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def of_size(self, size):
        """This launcher's skinned windows of that size, shown or not."""
        return [w for w in probe.list(cls="OrrWindow", pid=self.pid) if (w.rect.width, w.rect.height) == size]

    def stop(self, name, keep=False):
        """Ends the launcher and keeps its log as <name>.log; keep=True leaves its data folder."""
        if self.process.poll() is None:
            # Ending Wine's loader does not always end the Windows process behind it; the launcher
            # tests run one at a time in this checkout's own prefix.
            wine_output("taskkill", "/F", "/IM", "vrel.exe")
            self.process.kill()
            self.process.wait(timeout=30)
        if os.path.exists(self.log_path):
            shutil.copy(self.log_path, os.path.join(WORK, name + ".log"))
        if not keep:
            shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)


def pixels_of(path, window, box):
    return screens.Pixels(path, box.offset(window.rect.left, window.rect.top))


def differing(a, b):
    return sum(1 for i in range(0, len(a.data), 3) if a.data[i:i + 3] != b.data[i:i + 3])


class SkinnedLauncher(unittest.TestCase):
    def setUp(self):
        os.makedirs(WORK, exist_ok=True)
        self.launcher = None

    def tearDown(self):
        if self.launcher is not None:
            self.launcher.stop(self._testMethodName)
        published_clients.remove_versions(SERVED)

    def published_client(self, name):
        """The version and served manifest of a client of the fixture (published_clients.py)."""
        version = published_clients.client(name).version
        return version, os.path.join(SERVED, "Startup%s.crc" % version)

    def serve_versions(self, version):
        published_clients.publish_versions(PUBLISH, SERVED, {SERVER_ID: version})

    def test_MainFrame(self):
        self.launcher = launcher = Launcher("main_frame")
        frame = launcher.wait_window(MAIN_SIZE)
        self.assertEqual(frame.title, "Korvane")
        self.assertTrue(frame.layered)
        self.assertFalse(frame.topmost)
        self.assertTrue(frame.exstyle & probe.WS_EX_APPWINDOW, "in the taskbar")
        self.assertFalse(frame.style & probe.WS_CAPTION)
        self.assertIsNotNone(frame.region)
        self.assertEqual((frame.region.left, frame.region.top), (0, 0))
        self.assertIn(frame.region.right, (1280, 1281))
        # Centred on the 1920 x 1080 screen (Wine's work area is the whole screen here).
        self.assertEqual((frame.rect.left, frame.rect.top), ((1920 - 1280) // 2, 1080 // 2 - 829 // 2))
        launcher.wait_for_line("Tray icon added")
        # The hidden loading window is built once the main frame has painted its first frame.
        deadline = time.monotonic() + 30
        loading = launcher.of_size(SPLASH_SIZE)
        while not loading and time.monotonic() < deadline:
            time.sleep(0.25)
            loading = launcher.of_size(SPLASH_SIZE)
        self.assertEqual(len(loading), 1, "the loading window is built")
        self.assertFalse(loading[0].visible, "and stays hidden on a plain start")

        probe.move(frame.rect.left + 40, frame.rect.top + 600)
        # A busy machine can show the window a moment before its first paint reaches the screen.
        deadline = time.monotonic() + 30
        while True:
            shot = screens.capture("main_frame.png")
            if screens.drawn(shot, frame.rect.inset(20)) or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        corner = screens.Pixels(shot, Rect(frame.rect.left, frame.rect.top, frame.rect.left + 2, frame.rect.top + 2))
        self.assertEqual(corner.at(0, 0), (0, 0, 0), "the rounded corner shows the screen behind it")
        self.assertTrue(screens.drawn(shot, frame.rect.inset(20)), "the skin is drawn")
        self.assertTrue(screens.drawn(shot, CLOSE_BUTTON.offset(frame.rect.left, frame.rect.top)))

        # The close button's pictures: normal, hover, pressed.
        x, y = CLOSE_BUTTON.offset(frame.rect.left, frame.rect.top).center
        normal_box = pixels_of(shot, frame, CLOSE_BUTTON)
        probe.move(x, y)
        hover, hover_box = self.changed_close_button(frame, normal_box, "main_frame_close_hover.png",
                                                     "hover changes the picture")
        subprocess.run(["xdotool", "mousedown", "1"], check=True, env=self.display_env())
        self.changed_close_button(frame, hover_box, "main_frame_close_pressed.png", "pressing changes it again")
        subprocess.run(["xdotool", "mouseup", "1"], check=True, env=self.display_env())
        launcher.answer_exit_question("cancel")
        # The answer is handled once the box is gone and the frame's thread answers again.
        probe.wait_gone(cls="#32770", pid=launcher.pid, timeout=20)
        probe.send(frame.hwnd, WM_NULL, timeout=20)
        self.assertIsNone(launcher.process.poll(), "Cancel changes nothing")
        self.assertTrue(probe.rect(frame.hwnd).visible)
        self.assertNotIn("Tray icon removed", launcher.lines())

        # The caption area drags the window.
        start = (frame.rect.left + 60, frame.rect.top + 700)
        env = self.display_env()
        subprocess.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"], check=True, env=env)
        for step in range(1, 6):
            subprocess.run(["xdotool", "mousemove", str(start[0] + 20 * step), str(start[1] + 10 * step)], check=True, env=env)
            time.sleep(0.1)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, env=env)
        moved = until(lambda: (lambda w: w if (w.rect.left - frame.rect.left, w.rect.top - frame.rect.top) == (100, 50)
                               else None)(probe.rect(frame.hwnd)), "the frame dragged by (100, 50)")

        # "min" minimises; the system's restore brings it back.
        probe.click(*MIN_BUTTON.offset(moved.rect.left, moved.rect.top).center)
        until(lambda: probe.rect(frame.hwnd).minimized, "the frame minimised")
        probe.post(frame.hwnd, probe.WM_SYSCOMMAND, 0xF120)
        until(lambda: not probe.rect(frame.hwnd).minimized, "the frame restored")

        # Alt+F4 asks the same question; OK ends the launcher with exit code 0 and removes the icon.
        probe.key("alt+f4", window=frame.hwnd)
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)
        self.assertIn("Tray icon removed", launcher.lines())

    def changed_close_button(self, frame, before, name, what, timeout=10):
        """A screenshot whose close button differs from `before` in more than 200 pixels (the
        picture changes once the launcher has handled the mouse and redrawn)."""
        def changed():
            shot = screens.capture(name)
            box = pixels_of(shot, frame, CLOSE_BUTTON)
            return (shot, box) if differing(before, box) > 200 else None
        return until(changed, what, timeout, interval=0.1)

    def display_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = ":" + os.environ.get("KORVANE_XVFB_DISPLAY", "77")
        return env

    def test_Download(self):
        version, manifest = self.published_client("slow")
        self.serve_versions(version)
        self.launcher = launcher = Launcher("download", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        self.assertTrue(loading.topmost)
        self.assertTrue(loading.layered)
        frames = launcher.of_size(MAIN_SIZE)
        self.assertEqual(len(frames), 1)
        self.assertFalse(frames[0].visible, "the main frame gave way to the loading window")

        # The package trickles from nginx (its rate limit for "*.slow" packages) for about a
        # minute. Pause comes first, as soon as the package is on its way, so that the download
        # cannot have ended before it: the transfer stops within a second and the bar stands
        # still; continue goes on from there.
        launcher.wait_for_line("Download Version: " + version)
        # The package or, from a signed index, the chunk file.
        fetched = ("/Startup%s.pkg" % version, "/Startup%s.chk" % version)
        until(lambda: any(line.startswith("downloading ") and any(name in line for name in fetched)
                          for line in launcher.lines()),
              "the package's download begun", timeout=60)
        loading = probe.rect(loading.hwnd)  # where it stands now, after any move
        self.assertEqual((loading.rect.width, loading.rect.height), SPLASH_SIZE)
        bar = Rect(BAR_LEFT, BAR_TOP + 4, SPLASH_SIZE[0] - 80, BAR_TOP + 6)
        screen_bar = bar.offset(loading.rect.left, loading.rect.top)
        pause = PAUSE.offset(loading.rect.left, loading.rect.top)
        offer = screens.capture("loading_window_pause_offer.png")
        self.assertTrue(screens.drawn(offer, pause), "the pause offer")
        probe.click(*pause.center)
        launcher.wait_for_line("Download paused by the player")
        launcher.wait_for_line("Download paused: every transfer stopped", timeout=5)
        paused = screens.capture("loading_window_paused.png")
        time.sleep(2)
        still = screens.capture("loading_window_paused_later.png")
        self.assertEqual(differing(pixels_of(paused, loading, bar), pixels_of(still, loading, bar)), 0,
                         "nothing moves while paused")
        self.assertTrue(screens.drawn(still, pause), "the continue offer")
        self.assertFalse(any(line.startswith("OpenGameWindow") for line in launcher.lines()))
        probe.click(*pause.center)
        launcher.wait_for_line("Download continued by the player")

        # The bar grows as the rest arrives: the bar alone, read as often as the machine allows
        # (on a loaded machine a whole screenshot takes seconds). Once it has grown twice, the
        # picture of the loading window for the record (the speed has settled by then, so the
        # time left shows).
        first = screens.grab(screen_bar)
        widths, middle = [], None
        for _ in range(400):
            widths.append(differing(first, screens.grab(screen_bar)))
            if len(set(w for w in widths if w > 0)) >= 2:
                middle = screens.capture("loading_window_download.png")
                break
            if any(line.startswith("OpenGameWindow") for line in launcher.lines()):
                break
        growing = [w for w in widths if w > 0]
        self.assertGreaterEqual(len(set(growing)), 2, "the bar took several widths: %r" % widths)
        self.assertEqual(growing, sorted(growing), "and never shrank: %r" % widths)
        subprocess.run(["convert", middle, "-crop", "%dx%d+%d+%d" % (SPLASH_SIZE + (loading.rect.left, loading.rect.top)),
                        "+repage", os.path.join(screens.screenshot_dir(), "loading_window.png")], check=True, timeout=60)
        self.assertTrue(screens.drawn(middle, STATUS_BOX.offset(loading.rect.left, loading.rect.top)),
                        "the status text draws")
        self.assertTrue(screens.drawn(middle, DETAIL_BOX.offset(loading.rect.left, loading.rect.top)),
                        "the second line draws")

        # Complete: the loading window gives way to the game's frame. This client's game is an
        # unsigned stand-in, so the player is told that it was refused.
        launcher.wait_for_line("OpenGameWindow", timeout=120)
        box = probe.msgbox(answer="ok", title="Korvane", timeout=60)
        self.assertIn("簽章", box.text)
        self.assertFalse(probe.rect(loading.hwnd).visible)
        check = subprocess.run([sys.executable, os.path.join(HERE, "client_files.py"), "check", manifest,
                                os.path.join(launcher.folder, "Publish")], capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout.decode() + check.stderr.decode())
        self.assertFalse(any(line.startswith("Loading failed") for line in launcher.lines()))

    def test_Failure(self):
        # A version the server names but never published: the check ends without any manifest.
        # The launcher of an old, unsigned deployment (no pin): a pinning one refuses the missing
        # signed index first, as it refuses any version that nothing vouches for.
        pinned = os.environ.pop("KORVANE_SIGNED_UPDATES", None)
        if pinned is not None:
            self.addCleanup(os.environ.__setitem__, "KORVANE_SIGNED_UPDATES", pinned)
        self.serve_versions("9.1.e2e.missing")
        self.launcher = launcher = Launcher("failure", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("Loading failed: 下載失敗：找不到遊戲資料")
        shot = self.drawn_status(loading, "loading_window_failed.png", box=DETAIL_BOX)
        self.assertTrue(screens.drawn(shot, BACK.offset(loading.rect.left, loading.rect.top)), "the offers are drawn")
        self.assertFalse(any(line.startswith("OpenGameWindow") for line in launcher.lines()), "never ready")

        probe.click(*RETRY.offset(loading.rect.left, loading.rect.top).center)
        launcher.wait_for_line("Loading retried")
        # The offers come back once the retry has failed too.
        until(lambda: len([l for l in launcher.lines() if l.startswith("Loading failed")]) >= 2,
              "the retry fails again", timeout=60)
        probe.click(*BACK.offset(loading.rect.left, loading.rect.top).center)
        launcher.wait_for_line("Loading abandoned; back to the main frame")
        frame = launcher.wait_window(MAIN_SIZE)
        self.assertFalse(probe.rect(loading.hwnd).visible)
        probe.click(*CLOSE_BUTTON.offset(frame.rect.left, frame.rect.top).center)
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)

    def test_DeadServer(self):
        # The manifest comes, the package's server never answers: the player is told why, before
        # the stall limit (30 s) would have given up on one transfer.
        version, _ = self.published_client("dead")
        self.serve_versions(version)
        self.launcher = launcher = Launcher("dead_server", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("Download Version: " + version)
        started = time.monotonic()
        launcher.wait_for_line("Loading failed: 下載失敗：無法連線到伺服器 (server unreachable)", timeout=60)
        self.assertLess(time.monotonic() - started, 30.0)
        loading = probe.rect(loading.hwnd)
        shot = self.drawn_status(loading, "loading_window_dead_server.png", box=DETAIL_BOX)
        screens.capture("loading_window_failed_reason.png",
                        box=Rect(0, 0, *SPLASH_SIZE).offset(loading.rect.left, loading.rect.top))
        self.assertTrue(screens.drawn(shot, DETAIL_BOX.offset(loading.rect.left, loading.rect.top)), "the reason draws")
        for offer in (RETRY, BACK):
            self.assertTrue(screens.drawn(shot, offer.offset(loading.rect.left, loading.rect.top)))
        probe.post(loading.hwnd, "WM_CLOSE")
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)

    def drawn_status(self, loading, name, timeout=20, box=STATUS_BOX):
        """A screenshot once the loading window's status text (or the given box) shows."""
        box = box.offset(loading.rect.left, loading.rect.top)
        return until(lambda: (lambda shot: shot if screens.drawn(shot, box) else None)(screens.capture(name)),
                     "the status text draws", timeout)

    def test_LookupPause(self):
        published_clients.remove_versions(SERVED)
        self.launcher = launcher = Launcher("lookup_pause", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        # The first attempt found no version file: the pause before the next one begins.
        launcher.wait_for_line("check ClientVersionSID.txt")
        self.drawn_status(loading, "loading_window_connecting.png")
        probe.key("alt+f4", window=loading.hwnd)
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)
        self.assertFalse(any(line.startswith("Download Version") for line in launcher.lines()))

    def test_Unverified(self):
        # Published signed as the test publisher, whom the launcher pins.
        self.assertEqual(os.environ.get("KORVANE_SIGNED_UPDATES"), "on")
        version = "9.2.e2e.forged"
        source = os.path.join(WORK, "source-" + version)
        shutil.rmtree(source, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(HERE, "client_files.py"), "make", source], check=True)
        # Incompressible bytes are stored as they are in the package and in the chunk file alike.
        victim = os.path.join(source, "Data", "forged.bin")
        with open(victim, "wb") as f:
            f.write(random.Random(version).randbytes(8192))
        publish("client", "--source", source, "--version", version, "--store", "--out", SERVED)
        self.serve_versions(version)

        # An attacker on the way swaps one file's bytes for others with the same CRC-32C, in the
        # package and in the chunk file the launcher would take them from instead.
        for published in ("Startup%s.pkg" % version, "Startup%s.chk" % version):
            forge = subprocess.run([WINE_RUN, os.environ["KORVANE_FORGE_CRC"],
                                    probe.windows_path(os.path.join(SERVED, published)), probe.windows_path(victim)],
                                   capture_output=True, timeout=120)
            self.assertEqual(forge.returncode, 0, published + ": " + forge.stdout.decode() + forge.stderr.decode())

        self.launcher = launcher = Launcher("unverified", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("ClientVersionSID.txt verified: sealed by the pinned publisher")
        launcher.wait_for_line("Loading failed: 下載失敗：無法驗證遊戲檔案", timeout=120)
        loading = probe.rect(loading.hwnd)
        shot = self.drawn_status(loading, "loading_window_unverified.png", box=DETAIL_BOX)
        self.assertTrue(screens.drawn(shot, RETRY.offset(loading.rect.left, loading.rect.top)), "the offers are drawn")
        self.assertTrue(screens.drawn(shot, BACK.offset(loading.rect.left, loading.rect.top)))
        forged_name = os.path.relpath(victim, source)
        installed = os.path.join(launcher.folder, "Publish", forged_name)
        if os.path.exists(installed):
            with open(installed, "rb") as f, open(victim, "rb") as original:
                self.assertEqual(f.read(), original.read(), "the forged bytes never land")
        self.assertFalse(any(line.startswith("OpenGameWindow") for line in launcher.lines()), "never ready")

        probe.click(*BACK.offset(loading.rect.left, loading.rect.top).center)
        launcher.wait_for_line("Loading abandoned; back to the main frame")
        frame = launcher.wait_window(MAIN_SIZE)
        probe.click(*CLOSE_BUTTON.offset(frame.rect.left, frame.rect.top).center)
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)

    def test_StalledLookup(self):
        self.serve_versions("9.1.e2e.stalled")
        marker = os.path.join(SERVED, ".stall-version")
        with open(marker, "w"):
            pass
        self.addCleanup(os.remove, marker)
        self.launcher = launcher = Launcher("stalled_lookup", "forcearg=sid=%s&uid=7" % SERVER_ID)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("downloading http://127.0.0.1:")
        self.assertTrue(any(line.endswith("/ClientVersionSID.txt") for line in launcher.lines()))
        # The request is under way once logged; its answer trickles for half a minute, and a
        # window that waited on it would not ask in time.
        probe.post(loading.hwnd, "WM_CLOSE")
        box = probe.msgbox(answer="cancel", timeout=10)
        self.assertEqual(box.text, "確定退出微端嗎？")
        self.assertFalse(any(line.startswith("Download Version") for line in launcher.lines()),
                         "the lookup had ended: nothing was stalled")
        # Cancel keeps the launcher, still loading; OK then ends it.
        self.assertIsNone(launcher.process.poll())
        probe.post(loading.hwnd, "WM_CLOSE")
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)

    def test_OfflinePlay(self):
        # A first run installs and verifies the client; its game is an unsigned stand-in, refused
        # with a message once the client is complete.
        version, _ = self.published_client("unsigned_game")
        self.serve_versions(version)
        first = Launcher("offline_install", "forcearg=sid=%s&uid=7" % SERVER_ID)
        self.launcher = first
        first.wait_for_line("Verified client recorded: version %s for server %s" % (version, SERVER_ID), timeout=120)
        first.wait_for_line("OpenGameWindow", timeout=60)
        probe.msgbox(answer="ok", title="Korvane", timeout=60)
        first.stop("offline_install", keep=True)

        # The resource server now drops every connection, as one that died.
        marker = os.path.join(SERVED, ".dead-server")
        with open(marker, "w"):
            pass
        self.addCleanup(os.remove, marker)
        self.launcher = launcher = Launcher("offline_play", "forcearg=sid=%s&uid=7" % SERVER_ID, fresh=False)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("Offline play offered: the client folder matches the last verified client", timeout=60)
        loading = probe.rect(loading.hwnd)
        offer = OFFLINE.offset(loading.rect.left, loading.rect.top)
        shot = until(lambda: (lambda s: s if screens.drawn(s, offer) else None)(screens.capture("loading_window_offline.png")),
                     "the offline offer draws", 20)
        self.assertTrue(screens.drawn(shot, DETAIL_BOX.offset(loading.rect.left, loading.rect.top)), "its sentence draws")
        screens.capture("loading_window_offline_window.png", box=Rect(0, 0, *SPLASH_SIZE).offset(loading.rect.left, loading.rect.top))
        self.assertFalse(any(line.startswith("OpenGameWindow") for line in launcher.lines()), "only on the click")
        offered_at = loading
        probe.click(*offer.center)
        launcher.wait_for_line("Offline play: the resource server cannot be reached; starting client version " + version)
        launcher.wait_for_line("OpenGameWindow", timeout=60)
        probe.msgbox(answer="ok", title="Korvane", timeout=60)
        launcher.stop("offline_play", keep=True)

        # A client file changed since it was verified: no offer, the window keeps connecting.
        client_file = os.path.join(launcher.folder, "Publish", *client_files.GAME.split("/"))
        with open(client_file, "ab") as f:
            f.write(b"changed")
        self.launcher = launcher = Launcher("offline_refused", "forcearg=sid=%s&uid=7" % SERVER_ID, fresh=False)
        loading = launcher.wait_window(SPLASH_SIZE)
        launcher.wait_for_line("Offline play not offered: the client files changed since they were verified", timeout=60)
        loading = probe.rect(loading.hwnd)
        time.sleep(1)
        refused = screens.capture("loading_window_offline_refused.png")
        self.assertGreater(differing(pixels_of(shot, offered_at, OFFLINE), pixels_of(refused, loading, OFFLINE)), 300,
                           "no offer where it stood")
        probe.post(loading.hwnd, "WM_CLOSE")
        launcher.answer_exit_question("ok")
        self.assertEqual(launcher.ended_with(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
