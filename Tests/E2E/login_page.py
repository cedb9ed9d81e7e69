"""Korvane.exe's login page under Wine: the "WebPage" popup over the main frame's page area, the
font fetched from the resource server at start, and window.external called as the browser calls
it (through the local deployment's test calls, since Wine renders no page): a call from another
origin is refused, a "login" from the portal leads to the loading window, the version selection
and the download.

Usage: login_page.py <Korvane.exe> <korvane-publish> <work folder> <served folder> <TestCase>
with KORVANE_TEST_PORTAL (the portal's address), KORVANE_TEST_ACCESS_LOG (nginx's) and
KORVANE_E2E_CLIENTS (the clients' fixture) set.

  PageAndLogin    the popup's place, the refused and the accepted call, the download
  Font            HEAD and GET of simhei.fnt, simhei.ttf beside the launcher, the log line
"""
import os
import subprocess
import sys
import time
import unittest

import probe
import screens
import skinned_launcher as launcher_run  # the same arguments: Korvane.exe, publish, work, served
from probe import Rect

PORTAL = os.environ["KORVANE_TEST_PORTAL"]
ACCESS_LOG = os.environ["KORVANE_TEST_ACCESS_LOG"]
TEST_CALL = 0x4B574542
PAGE_AREA = Rect(474, 305, 474 + 700, 305 + 380)


def access_log_size():
    return os.path.getsize(ACCESS_LOG) if os.path.exists(ACCESS_LOG) else 0


def requests_since(start, path):
    with open(ACCESS_LOG, encoding="utf-8", errors="replace") as f:
        f.seek(start)
        return [line.split(" ")[0] for line in f if (" " + path + " ") in line]


class LoginPage(launcher_run.SkinnedLauncher):
    def page_window(self, launcher):
        pages = [w for w in probe.list(title="WebPage", pid=launcher.pid) if w.cls == "OrrWindow"]
        self.assertEqual(len(pages), 1, pages)
        return pages[0]

    def test_PageAndLogin(self):
        # Served slowly (nginx's limit_rate for ".slow" packages), so that the loading window stays
        # long enough to be seen on a busy machine.
        version, manifest = self.published_client("login_slow")
        self.serve_versions(version)
        self.launcher = launcher = launcher_run.Launcher("login_page")
        frame = launcher.wait_window(launcher_run.MAIN_SIZE)
        page = self.page_window(launcher)
        self.assertTrue(page.visible)
        self.assertEqual((page.rect.left, page.rect.top, page.rect.width, page.rect.height),
                         (frame.rect.left + PAGE_AREA.left, frame.rect.top + PAGE_AREA.top, 700, 380))
        launcher.wait_for_line("OpenURL " + PORTAL + "/qe/webclient/")
        screens.capture("login_page_main_frame.png")

        # Another origin: refused, and the main frame stays.
        probe.copydata(page.hwnd, TEST_CALL, "http://evil.example/qe/webclient/\nsid=%s&uid=7\nlogin"
                       % launcher_run.SERVER_ID)
        launcher.wait_for_line("Bridge test call answered 0x80070005")
        with open(launcher.log_path, encoding="utf-8", errors="replace") as f:
            self.assertIn("Error:    Web call refused: the calling document http://evil.example/qe/webclient/ "
                          "is not on the portal", f.read())
        self.assertTrue(probe.rect(frame.hwnd).visible)

        # The portal's page: the login as the page's script makes it (argument text, then command).
        probe.copydata(page.hwnd, TEST_CALL, "%s/qe/webclient/\nsid=%s&uid=7\nlogin" % (PORTAL, launcher_run.SERVER_ID))
        launcher.wait_for_line("invoke_client: login, sid=%s&uid=7" % launcher_run.SERVER_ID)
        loading = launcher.wait_window(launcher_run.SPLASH_SIZE)
        self.assertFalse(probe.rect(frame.hwnd).visible, "the main frame gave way to the loading window")
        self.assertFalse(probe.rect(page.hwnd).visible, "and its page with it")
        launcher.wait_for_line("check ClientVersionSID.txt return default=0.0.1,%s=%s" % (launcher_run.SERVER_ID, version))
        launcher.wait_for_line("CurrentVersion: " + version)
        launcher.wait_for_line("Download Version: " + version)
        launcher.wait_for_line("OpenGameWindow", timeout=120)
        screens.capture("login_page_loading.png", box=loading.rect)
        check = subprocess.run([sys.executable, os.path.join(launcher_run.HERE, "client_files.py"), "check", manifest,
                                os.path.join(launcher.folder, "Publish")], capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout.decode() + check.stderr.decode())

    def test_Font(self):
        start = access_log_size()
        self.launcher = launcher = launcher_run.Launcher("font")
        launcher.wait_window(launcher_run.MAIN_SIZE)
        launcher.wait_for_line("Font simhei.ttf installed", timeout=120)
        self.assertTrue(os.path.exists(os.path.join(launcher.folder, "simhei.ttf")))
        requests = requests_since(start, "/simhei.fnt")
        self.assertIn("HEAD", requests)
        self.assertIn("GET", requests)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
