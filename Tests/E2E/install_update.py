"""The launcher's own files under Wine: the first run of a downloaded installer, and the update
of the installed launcher to a newer signed build.

Usage: install_update.py <Korvane.exe> <newer Korvane.exe, signed> <newer, unsigned> <signing dir>
                         <korvane-publish> <work folder> <served folder> <client_files.py>
                         <admin url> <TestCase>
with korvane-publish the build machine's own, and KORVANE_E2E_CLIENTS the clients' fixture folder.

  FirstRun    vrel_AbCdEf12.exe started from a downloads folder installs itself as vrel.exe in the
              data folder with its flag files and the desktop link, starts the copy with its key;
              the copy logs in at the stubs and downloads the client; a second start of the
              installer while the copy runs says "Already installed 2"
  SelfUpdate  a plain start of the installed launcher with a newer launcher announced shows the
              loading window's update mode, and the "updating" and "updated" runs put the newer
              build in place and delete the download
  Refused     an unsigned update, one of another publisher and a validly signed older launcher
              are refused and deleted, and the launcher goes on with its normal start
"""
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import urllib.parse
import urllib.request

import probe
import published_clients
import screens
from wine_prefix import application_data, desktop, shown_x_windows, wine_output

(KORVANE, NEXT_SIGNED, NEXT_UNSIGNED, SIGNING, PUBLISH, WORK, SERVED, CLIENT_FILES, ADMIN_URL) = sys.argv[1:10]
HERE = os.path.dirname(os.path.abspath(__file__))
SPLASH_SIZE = (591, 304)
MAIN_SIZE = (1280, 829)
LOG_LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\] Log:      (.*)$")
RUNNING_VERSION, NEXT_VERSION = 1000001, 1000002
CLIENT_VERSION = "1.0.7"  # what the admin stub's version file names for server 3 (the fixture's "auto_login")


def log_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [m.group(1) for m in (LOG_LINE.match(line.rstrip("\r\n")) for line in f) if m]


def wait_for(condition, what, timeout=90):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.25)
    raise AssertionError("not within %d s: %s" % (timeout, what))


def wait_for_line(path, text, timeout=90):
    wait_for(lambda: any(line.startswith(text) for line in log_lines(path)),
             "a log line %r in %s" % (text, path), timeout)


def records(contains):
    url = ADMIN_URL + "/records?" + urllib.parse.urlencode({"contains": contains})
    with urllib.request.urlopen(url, timeout=10) as answer:
        return [json.loads(line) for line in answer.read().decode().splitlines() if line.strip()]


def file_version(path):
    """The file version resource's number, read back from the file's VS_FIXEDFILEINFO."""
    with open(path, "rb") as f:
        data = f.read()
    # The signature followed by the structure's version 1.0 (the code that checks the signature
    # holds the constant too).
    at = data.find(b"\xbd\x04\xef\xfe\x00\x00\x01\x00")
    assert at >= 0, "no version resource in %s" % path
    ms, ls = (int.from_bytes(data[at + o:at + o + 4], "little") for o in (8, 12))
    major, minor, build, revision = ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF
    return ((major * 100 + minor) * 100 + build) * 100 + revision


def end_launchers():
    # Ending Wine's loader does not always end the Windows process behind it.
    for name in ("vrel.exe", "vrel_AbCdEf12.exe", "vrel%d.exe" % NEXT_VERSION):
        wine_output("taskkill", "/F", "/IM", name)


class LauncherFiles(unittest.TestCase):
    def setUp(self):
        end_launchers()
        self.appdata = application_data()
        self.data = os.path.join(self.appdata, "Mirefell", "tolvarTW")
        shutil.rmtree(os.path.dirname(self.data), ignore_errors=True)
        self.link = os.path.join(desktop(), "Korvane.lnk")
        if os.path.exists(self.link):
            os.remove(self.link)
        self.work = os.path.join(WORK, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.updates = os.path.join(SERVED, "launcher")
        shutil.rmtree(self.updates, ignore_errors=True)
        self.processes = []

    def tearDown(self):
        if self.failed():
            self.print_evidence()
        end_launchers()
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)
        for name in ("OrrLauncher.txt",):
            if os.path.exists(os.path.join(self.appdata, name)):
                shutil.copy(os.path.join(self.appdata, name), os.path.join(self.work, name))
        if os.path.exists(os.path.join(self.data, "Launcher.txt")):
            shutil.copy(os.path.join(self.data, "Launcher.txt"), os.path.join(self.work, "Launcher.txt"))
        shutil.rmtree(os.path.dirname(self.data), ignore_errors=True)
        shutil.rmtree(self.updates, ignore_errors=True)

    def failed(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        return any(test is self for test, _ in getattr(result, "failures", []) + getattr(result, "errors", []))

    def print_evidence(self):
        """What a failed case leaves to read: the windows on the display (a message box that
        waits for an answer, say) and the ends of the logs and of Wine's output."""
        out = sys.stderr
        try:
            for window in probe.list(visible=True):
                print("shown window: %r" % (window,), file=out)
        except Exception as error:  # the evidence must not hide the failure itself
            print("windows not listed: %s" % error, file=out)
        logs = [os.path.join(self.appdata, "OrrLauncher.txt"), os.path.join(self.data, "Launcher.txt")]
        logs += sorted(os.path.join(self.work, n) for n in os.listdir(self.work) if n.endswith(".txt"))
        for path in logs:
            if not os.path.exists(path):
                print("--- %s: none" % path, file=out)
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                tail = f.readlines()[-25:]
            print("--- the end of %s:\n%s" % (path, "".join(tail)), file=out)

    def start(self, exe, *args, name="wine"):
        process = probe.start(exe, *args, cwd=os.path.dirname(exe), log=os.path.join(self.work, name + ".txt"))
        self.processes.append(process)
        return process

    def install_at_data_folder(self):
        os.makedirs(self.data)
        installed = os.path.join(self.data, "vrel.exe")
        shutil.copy(KORVANE, installed)
        return installed

    def shown(self, size, what, timeout=90):
        """The screen box of the shown window of that size."""
        found = []

        def visible():
            found[:] = shown_x_windows(size)
            return bool(found)
        wait_for(visible, what, timeout)
        return found[0]

    def picture_while_shown(self, size, name, log, gone_line, timeout=60):
        """A screenshot of the shown window of that size once it is drawn, unless the log says
        it has gone first; True when taken."""
        def gone():
            return any(line.startswith(gone_line) for line in log_lines(log))
        return self.drawn_window(size, name, timeout, gone=gone) is not None

    def drawn_window(self, size, name, timeout=60, gone=None):
        """A screenshot of the shown window of that size once it is drawn (a window is mapped a
        moment before its first picture arrives); None when gone() says it went first."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for box in shown_x_windows(size):
                shot = screens.capture(name, box=box)
                if screens.drawn(shot, (0, 0, size[0], size[1]), min_fraction=0.2):
                    return shot
            if gone is not None and gone():
                return None
            time.sleep(0.1)
        raise AssertionError("no drawn %dx%d window%s within %d s" %
                             (size[0], size[1], "" if gone is None else ", and it did not go", timeout))

    def test_FirstRun(self):
        self.assertEqual(published_clients.client("auto_login").version, CLIENT_VERSION)
        downloads = os.path.join(self.work, "下載")
        os.makedirs(downloads)
        installer = os.path.join(downloads, "vrel_AbCdEf12.exe")
        shutil.copy(KORVANE, installer)
        installer_log = os.path.join(self.appdata, "OrrLauncher.txt")
        if os.path.exists(installer_log):
            os.remove(installer_log)

        first = self.start(installer, name="installer")
        wait_for_line(installer_log, "Installed")
        self.assertEqual(first.wait(timeout=60), 0)
        installed = os.path.join(self.data, "vrel.exe")
        self.assertTrue(filecmp.cmp(installed, KORVANE, shallow=False), "the installed copy differs")
        for flag in ("vrel_AbCdEf12.installing", "vrel_AbCdEf12.install"):
            self.assertTrue(os.path.isfile(os.path.join(self.data, flag)), flag)

        # The copy: the key's exchange, the version lookup, the loading window and the download.
        log = os.path.join(self.data, "Launcher.txt")
        wait_for_line(log, "autologinkey=****(8)")
        wait_for_line(log, "AutoLoginUrlParam: sid:3,uid:77")
        # The loading window stands only while this small client downloads (about a second): its
        # picture is taken when the machine is quick enough to catch it, and the log shows it was up.
        self.picture_while_shown(SPLASH_SIZE, "install_first_run_loading.png", log, "OpenGameWindow")
        wait_for_line(log, "Window SplashScreen: skin at")
        wait_for_line(log, "Download Version: " + CLIENT_VERSION)
        manifest = os.path.join(SERVED, "Startup%s.crc" % CLIENT_VERSION)
        wait_for(lambda: subprocess.run([sys.executable, CLIENT_FILES, "check", manifest,
                                         os.path.join(self.data, "Publish")], capture_output=True).returncode == 0,
                 "the client downloaded into the data folder", 120)
        tokens = [r for r in records("token=abcdef") if r.get("service") == "token"]
        self.assertEqual(len(tokens), 1, tokens)
        self.assertNotIn("abcdef1", json.dumps(tokens))  # only 6 characters of the key were sent
        self.assertNotIn("abcdef12", open(log, encoding="utf-8", errors="replace").read())

        # The desktop link names the installed copy (Wine keeps the target's path text in the file).
        wait_for(lambda: os.path.exists(self.link), "the desktop link " + self.link, 30)
        target = wine_output("cmd", "/c", "echo", "%APPDATA%") + "\\Mirefell\\tolvarTW\\vrel.exe"
        self.assertIn(target.lower().encode(), open(self.link, "rb").read().lower())

        # The same installer again while the copy runs.
        second = self.start(installer, name="installer-again")
        self.assertEqual(second.wait(timeout=90), 0)
        self.assertIn("Already installed 2", log_lines(installer_log))
        self.assertNotIn("Installed", log_lines(installer_log))

    def publish_update(self, exe):
        """Offers `exe` as the next launcher: LauncherVersion.txt sealed by the test publisher,
        whom the launcher pins (KORVANE_SIGNED_UPDATES=on), as a product deployment offers it."""
        os.makedirs(self.updates, exist_ok=True)
        done = subprocess.run([PUBLISH, "versions", "--out", self.updates, "--default", "0.0.1",
                               "--launcher-version", str(NEXT_VERSION)] + published_clients.signing_identity(),
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, (done.stdout + done.stderr).decode(errors="replace"))
        # The command writes a client version file too; the launcher's own folder holds none.
        published_clients.remove_versions(self.updates)
        shutil.copy(exe, os.path.join(self.updates, "vrel%d.exe" % NEXT_VERSION))

    def test_SelfUpdate(self):
        self.assertEqual(file_version(KORVANE), RUNNING_VERSION)
        self.assertEqual(file_version(NEXT_SIGNED), NEXT_VERSION)
        installed = self.install_at_data_folder()
        self.publish_update(NEXT_SIGNED)
        log = os.path.join(self.data, "Launcher.txt")

        self.start(installed, name="plain")
        self.drawn_window(SPLASH_SIZE, "self_update_splash.png")
        # The replaced launcher's "updated" run, then its normal start with the main frame.
        wait_for(lambda: "Run Updated" in log_lines(log), "the updated run", 120)
        self.shown(MAIN_SIZE, "the main frame")
        lines = log_lines(log)
        download = os.path.join(self.data, "vrel%d.exe" % NEXT_VERSION)
        self.assertTrue(any(line.startswith("Deleting file: ") and line.endswith("/vrel%d.exe" % NEXT_VERSION)
                            for line in lines), lines)
        self.assertFalse(os.path.exists(download), "the downloaded launcher was not deleted")
        self.assertFalse(os.path.exists(installed + ".new"))
        self.assertEqual(file_version(installed), NEXT_VERSION)
        self.assertTrue(filecmp.cmp(installed, NEXT_SIGNED, shallow=False))
        end_launchers()

        # The next plain start runs the new version: nothing newer is announced now.
        self.start(installed, name="next")
        self.shown(MAIN_SIZE, "the next start's main frame")
        # The offer is the signed one (the launcher pins the test publisher); the "updated" run
        # began a new log, so the next start shows it.
        wait_for_line(log, "LauncherVersion.txt verified: sealed by the pinned publisher", 60)
        self.assertIn("checking new version", log_lines(log))
        self.assertNotIn("Try Download", " ".join(log_lines(log)))
        screens.capture("self_update_next_start.png")

    def test_Refused(self):
        other = os.path.join(self.work, "other-publisher.exe")
        subprocess.run(["bash", os.path.join(HERE, "..", "..", "scripts", "test-signing.sh"), "sign", SIGNING,
                        "other-publisher", NEXT_UNSIGNED, other], check=True, timeout=120)
        # The running build itself, validly signed by the publisher, offered as the next version.
        older = os.path.join(self.work, "signed-older.exe")
        subprocess.run(["bash", os.path.join(HERE, "..", "..", "scripts", "test-signing.sh"), "sign", SIGNING,
                        "publisher", KORVANE, older], check=True, timeout=120)
        installed = self.install_at_data_folder()
        log = os.path.join(self.data, "Launcher.txt")
        download = os.path.join(self.data, "vrel%d.exe" % NEXT_VERSION)
        for name, exe, reason in (("unsigned", NEXT_UNSIGNED, "not signed"),
                                  ("other publisher", other, "trusted root"),
                                  ("signed older", older, "its version resource gives %d, not %d"
                                   % (RUNNING_VERSION, NEXT_VERSION))):
            self.publish_update(exe)
            self.start(installed, name=name.replace(" ", "-"))
            wait_for_line(log, "Launcher update given up", 120)
            self.shown(MAIN_SIZE, "the main frame")
            # The update splash is the loading window the normal start goes on with: one, hidden.
            loading = [w for w in probe.list(cls="OrrWindow")
                       if (w.rect.width, w.rect.height) == SPLASH_SIZE]
            self.assertEqual(len(loading), 1, name + ": " + repr(loading))
            self.assertFalse(loading[0].visible, name)
            refusal = [line for line in log_lines(log) if line.startswith("Launcher update refused")]
            self.assertEqual(len(refusal), 1, log_lines(log))
            self.assertIn(reason, refusal[0], name)
            self.assertFalse(os.path.exists(download), name + ": the refused download is still there")
            self.assertEqual(file_version(installed), RUNNING_VERSION, name)
            screens.capture("self_update_refused_%s.png" % name.replace(" ", "_"))
            end_launchers()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[10:]], verbosity=2)
