"""The game inside the launcher's frame, under Wine: Korvane.exe downloads a client that carries
the signed sample game, starts it in its game window host and gets the main frame back when the
game run ends. Driven with the window probe; screenshots in the screenshot folder.

Usage: game_host.py <Korvane.exe> <korvane-publish> <work folder> <served folder> <TestCase>
with KORVANE_E2E_CLIENTS the folder of the clients' fixture (their game: the signed sample game).

  Hosted     the game draws in "3dWin" over the host's game area; its command line; maximise,
             restore, double clicks on the top bar, border resizing and minimise keep the
             container there; the boss key dialog, hot key and tray click hide and show it; the
             close button ends the game politely and the main frame comes back
  Abandoned  a game that ignores close requests is abandoned by a second click 5-10 s later
  Refused    an unsigned game is not started: a message, then the main frame
"""
import os
import subprocess
import sys
import time
import unittest

import probe
import published_clients
import screens
from probe import Rect
# The launcher runs and client publishing of the skinned-launcher tests (same argument layout).
import skinned_launcher
from skinned_launcher import Launcher, MAIN_SIZE
from waits import until
from wine_prefix import wine_output

SCREEN = (1920, 1080)  # Wine's work area without a window manager: the whole screen
HOST_SIZE = (1380, 820)
TOP, SIDE, BOTTOM = 34, 7, 18
WM_HOTKEY, WM_LBUTTONDOWN, WM_RBUTTONDOWN, TRAY_CALLBACK = 0x0312, 0x0201, 0x0204, 0x0400 + 110
SC_RESTORE = 0xF120
GAME_FOLDER = os.path.join("Publish", "Bin", "Win32", "ReleaseStatic")


def button(host_rect, distance_from_right, width=25):
    """A top-right button's centre on the screen (the layout's distance from the right edge)."""
    left = host_rect.right - distance_from_right
    return ((left + left + width) // 2, host_rect.top + 16)


def expected_container(host_rect, maximized):
    if maximized:
        return Rect(host_rect.left, host_rect.top + TOP, host_rect.right, host_rect.bottom)
    return Rect(host_rect.left + SIDE, host_rect.top + TOP, host_rect.right - SIDE, host_rect.bottom - BOTTOM)


def drawn_screen(name, *boxes, timeout=20):
    """A screenshot once every box of it shows drawing."""
    return until(lambda: (lambda shot: shot if all(screens.drawn(shot, box) for box in boxes) else None)(
        screens.capture(name)), "drawn: %s" % name, timeout)


def shown_balloons():
    try:
        return [w for w in probe.list(cls="tooltips_class32", visible=True) if w.rect.width > 60]
    except probe.NotFound:
        return []


class GameHost(unittest.TestCase):
    def setUp(self):
        os.makedirs(skinned_launcher.WORK, exist_ok=True)
        self.launcher = None
        os.environ.pop("TOLVAR_IGNORE_CLOSE", None)

    def tearDown(self):
        os.environ.pop("TOLVAR_IGNORE_CLOSE", None)
        if self.launcher is not None:
            self.launcher.stop(self._testMethodName)
        # A game a failed case left running would be taken for the next case's game.
        wine_output("taskkill", "/F", "/IM", "Tolvar.exe")
        published_clients.remove_versions(skinned_launcher.SERVED)

    def start(self, name, client, files=None):
        """The launcher with forced arguments, downloading one of the fixture's clients."""
        version = published_clients.client(client).version
        published_clients.publish_versions(skinned_launcher.PUBLISH, skinned_launcher.SERVED, {"501": version})
        self.launcher = Launcher(name, "forcearg=sid=501&uid=7", files=files)
        return self.launcher

    def hosted_game(self, launcher):
        """The host, its container and the game's window once the game draws in it."""
        launcher.wait_for_line("Game started (stage 1014)", timeout=180)
        host = launcher.wait_window(SCREEN)
        self.assertEqual(host.title, "Korvane")
        container = probe.wait(cls="OrrWindow", title="3dWin", pid=launcher.pid, timeout=20)
        self.assertEqual(container.owner, host.hwnd, "owned by the host")
        self.assertTrue(container.style & probe.WS_POPUP)
        self.assertFalse(container.style & probe.WS_CAPTION, "borderless")
        game = probe.wait(cls="TolvarGame", timeout=30)
        launcher.wait_for_line("The game reports ready", timeout=30)
        return host, container, game

    def assert_container(self, launcher, host_hwnd, container_hwnd, maximized, size=None):
        host = until(lambda: (lambda w: w if size is None or (w.rect.width, w.rect.height) == size else None)(
            probe.rect(host_hwnd)), "the host's size %r" % (size,))
        want = expected_container(host.rect, maximized)
        until(lambda: probe.rect(container_hwnd).rect == want,
              "the container at %r (host %r)" % (want, host.rect))
        return host

    def test_Hosted(self):
        launcher = self.start("hosted", "game")
        host, container, game = self.hosted_game(launcher)
        self.assertEqual(host.rect, Rect(0, 0, *SCREEN), "maximised to the work area")
        self.assertEqual(container.rect, Rect(0, TOP, SCREEN[0], SCREEN[1]))
        until(lambda: probe.rect(game.hwnd).rect == container.client, "the game covers the container")

        args_file = os.path.join(launcher.folder, GAME_FOLDER, "Tolvar.args.txt")
        with open(args_file, encoding="utf-8") as f:
            received = f.read()
        self.assertEqual(received, "%d sid:501,uid:7" % container.hwnd)
        run_lines = [line for line in launcher.lines() if line.startswith("Run ")]
        self.assertEqual(len(run_lines), 1, launcher.lines())
        self.assertRegex(run_lines[0], r"^Run .*/Publish/Bin/Win32/ReleaseStatic/Tolvar\.exe %d sid:501,uid:7$"
                         % container.hwnd)

        # The top bar and logo, and the game in the game area.
        drawn_screen("game_host_maximized.png", Rect(0, 0, 400, TOP), Rect(200, 200, 1700, 900))

        # Restore: back to the centred 1380 x 820 rectangle, the container inside the borders.
        probe.click(*button(host.rect, 62))
        restored = self.assert_container(launcher, host.hwnd, container.hwnd, False, HOST_SIZE)
        self.assertEqual((restored.rect.left, restored.rect.top), ((SCREEN[0] - 1380) // 2, (SCREEN[1] - 820) // 2))
        drawn_screen("game_host_restored.png", Rect(restored.rect.left, restored.rect.bottom - BOTTOM,
                                                    restored.rect.right, restored.rect.bottom))  # the bottom bar

        # A double click on the top bar maximises, another restores.
        probe.click(restored.rect.left + 500, restored.rect.top + 20, double=True)
        self.assert_container(launcher, host.hwnd, container.hwnd, True, SCREEN)
        probe.click(500, 20, double=True)
        restored = self.assert_container(launcher, host.hwnd, container.hwnd, False, HOST_SIZE)

        # The right border resizes by 8 pixels' grip; the container follows.
        env = dict(os.environ, DISPLAY=":" + os.environ.get("KORVANE_XVFB_DISPLAY", "77"))
        x, y = restored.rect.right - 3, restored.rect.top + 400
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"], check=True, env=env)
        for step in range(1, 6):
            subprocess.run(["xdotool", "mousemove", str(x + 20 * step), str(y)], check=True, env=env)
            time.sleep(0.1)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, env=env)
        resized = self.assert_container(launcher, host.hwnd, container.hwnd, False, (1480, 820))

        # Minimise, then the system's restore brings it back with the container in place.
        probe.click(*button(resized.rect, 92))
        until(lambda: probe.rect(host.hwnd).minimized, "minimised")
        probe.post(host.hwnd, probe.WM_SYSCOMMAND, SC_RESTORE)
        until(lambda: not probe.rect(host.hwnd).minimized, "restored")
        self.assert_container(launcher, host.hwnd, container.hwnd, False, (1480, 820))

        # Maximise again with the button.
        probe.click(*button(resized.rect, 62))
        self.assert_container(launcher, host.hwnd, container.hwnd, True, SCREEN)

        # The boss key dialog: Alt+E offered, box unchecked; checking it and pressing Escape saves
        # and registers the key on the host.
        probe.click(*button(Rect(0, 0, *SCREEN), 160, 60))
        dialog = probe.wait(cls="#32770", pid=launcher.pid, timeout=20)
        until(lambda: screens.drawn(screens.capture("boss_key_dialog.png", box=dialog.rect),
                                    Rect(0, 0, dialog.rect.width, dialog.rect.height)), "the dialog draws")
        probe.key("tab", "tab", "space", "escape", window=dialog.hwnd)
        until(lambda: not probe.rect(dialog.hwnd).visible, "the dialog hides")
        with open(os.path.join(launcher.folder, "Setting.ini"), "rb") as f:
            self.assertEqual(f.read(), b"1093,1")
        launcher.wait_for_line("RegisterHotKey, ret 1")

        # The hot key hides host, container and game; again brings them back maximised.
        probe.post(host.hwnd, WM_HOTKEY, 0, (0x45 << 16) | 1)
        until(lambda: not probe.rect(host.hwnd).visible and not probe.rect(container.hwnd).visible, "hidden")
        until(lambda: not probe.rect(game.hwnd).visible, "the game hides with its container")
        # The balloon on the tray icon: its title is the product's name in full, its text Chinese.
        balloons = until(shown_balloons, "the balloon shows")
        time.sleep(0.5)
        screens.capture("tray_balloon.png", box=balloons[0].rect)
        probe.post(host.hwnd, WM_HOTKEY, 0, (0x45 << 16) | 1)
        until(lambda: probe.rect(host.hwnd).visible and probe.rect(container.hwnd).visible, "shown")
        self.assert_container(launcher, host.hwnd, container.hwnd, True, SCREEN)

        # The tray icon's left click toggles the same way; a right click does nothing.
        frame = launcher.of_size(MAIN_SIZE)[0]
        probe.send(frame.hwnd, TRAY_CALLBACK, 0, WM_RBUTTONDOWN, timeout=20)  # handled when it returns
        self.assertTrue(probe.rect(host.hwnd).visible)
        probe.post(frame.hwnd, TRAY_CALLBACK, 0, WM_LBUTTONDOWN)
        until(lambda: not probe.rect(host.hwnd).visible, "hidden by the tray")
        probe.post(frame.hwnd, TRAY_CALLBACK, 0, WM_LBUTTONDOWN)
        until(lambda: probe.rect(host.hwnd).visible, "shown by the tray")
        drawn_screen("game_host_back.png", Rect(200, 200, 1700, 900))  # the game draws again

        # Close: the game is asked, ends and reports it; the host goes and the main frame is back.
        probe.click(*button(Rect(0, 0, *SCREEN), 32))
        launcher.wait_for_line("The game reports its end", timeout=20)
        launcher.wait_for_line("The game run ended; back to the main frame", timeout=20)
        probe.wait_gone(cls="OrrWindow", title="3dWin", pid=launcher.pid, timeout=20)
        until(lambda: probe.rect(frame.hwnd).visible, "the main frame is back")
        # The game has said it ends; its window goes with its process a moment later.
        until(lambda: not probe.list(cls="TolvarGame", visible=True), "the game is gone", timeout=20)
        self.assertIn("UnregisterHotKey, ret 1", launcher.lines())
        # A game that announced its end is not killed while it may still write its files.
        self.assertNotIn("The game process was terminated", launcher.lines())
        drawn_screen("game_host_closed_main_frame.png", probe.rect(frame.hwnd).rect.inset(20))

    def test_Abandoned(self):
        os.environ["TOLVAR_IGNORE_CLOSE"] = "1"  # Wine hands it on to the launcher, and it to the game
        launcher = self.start("abandoned", "game", files={"Setting.ini": b"1093,1"})
        host, container, game = self.hosted_game(launcher)
        self.assertIn("RegisterHotKey, ret 1", launcher.lines(), "a saved key is registered at the start")
        close = button(host.rect, 32)
        probe.click(*close)
        first_request = time.monotonic()
        events = os.path.join(launcher.folder, GAME_FOLDER, "Tolvar.log.txt")
        until(lambda: os.path.exists(events) and "close request ignored" in open(events, encoding="utf-8").read(),
              "the game saw the request")
        self.assertTrue(probe.rect(host.hwnd).visible, "the game ignored the request: the host stays")
        # A second click 5 to 10 s after the first abandons the game: this wait is the behaviour.
        time.sleep(max(0.0, first_request + 6.5 - time.monotonic()))
        probe.click(*close)
        launcher.wait_for_line("The game did not close; it is abandoned", timeout=20)
        launcher.wait_for_line("The game process was terminated", timeout=20)
        frame = launcher.of_size(MAIN_SIZE)[0]
        until(lambda: probe.rect(frame.hwnd).visible, "the main frame is back")
        until(lambda: not probe.list(cls="TolvarGame"), "the game's window is gone")

    def test_Refused(self):
        launcher = self.start("refused", "unsigned_game")  # a stand-in image: no signature
        launcher.wait_for_line("Run ", timeout=180)
        box = probe.msgbox(answer="ok", title="Korvane", timeout=60)
        self.assertEqual(box.title, "Korvane")
        self.assertIn("簽章", box.text)
        launcher.wait_for_line("The game run ended; back to the main frame")
        with open(launcher.log_path, encoding="utf-8", errors="replace") as f:
            self.assertIn("Error:    The game is not started: its signature is refused (the file is not signed",
                          f.read())
        frame = launcher.wait_window(MAIN_SIZE)
        self.assertTrue(frame.visible)
        self.assertFalse(probe.list(cls="OrrWindow", title="3dWin", pid=launcher.pid), "no host is left")
        self.assertFalse([l for l in launcher.lines() if l.startswith("Game started")])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
