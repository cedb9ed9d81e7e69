"""The tray icon's menu and the speed cap dialog, the exit question in the zh-TW prefix, and the
skin at 144 DPI, under Wine with screenshots.

Usage: tray_dpi.py <Korvane.exe> <korvane-publish.exe> <work folder> <served folder> <TestCase>

  TrayMenu   with no game: a left click brings the minimised main frame back; a right click opens
             the menu (顯示, 限速, 結束); 限速 opens the skinned dialog, whose choice goes to
             "Setting.ini" after the boss key's line and to the update engine; 結束 asks the exit
             question, whose buttons read 確定 and 取消
  Dpi144     the prefix at 144 DPI: the loading window at 150 %, the main frame at the largest
             scale that fits the screen (125 % on the tests' 1920 x 1080; 150 % on a screen of
             at least 1920 x 1244, KORVANE_XVFB_SIZE), drawn and clickable at that size
"""
import re
import subprocess
import os
import sys
import time
import unittest

import probe
import screens
from probe import Rect
from skinned_launcher import MAIN_SIZE, SPLASH_SIZE, WORK, Launcher
from wine_prefix import WINE_DEFAULTS, wine_output

WM_USER = 0x0400
TRAY_MESSAGE = WM_USER + 110
WM_LBUTTONDOWN, WM_RBUTTONUP = 0x0201, 0x0205
SC_MINIMIZE = 0xF020
DIALOG_SIZE = (360, 200)
FASTER = Rect(260, 88, 300, 124)
OK = Rect(80, 150, 170, 181)
VALUE_SLOT = Rect(110, 88, 250, 124)
MENU_ITEMS = ("顯示", "限速", "結束")
DPI_KEYS = ("HKCU\\Control Panel\\Desktop",
            "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts")


def screen_size():
    info = subprocess.run(["bash", "-c", 'source "$1" && exec xdpyinfo', "_", WINE_DEFAULTS],
                          capture_output=True, timeout=60).stdout.decode()
    width, height = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", info).groups()
    return int(width), int(height)


def scaled(size, percent):
    return tuple((side * percent + 50) // 100 for side in size)


def set_dpi(dpi):
    for key in DPI_KEYS:
        wine_output("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


def menus():
    try:
        return [w for w in probe.list(cls="#32768", visible=True)]
    except probe.NotFound:
        return []


def wait_for(what, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.25)
    raise AssertionError("not within %d s: %s" % (timeout, what))


def open_menu(frame):
    """The menu a right click on the icon opens (the shell posts the icon's message so)."""
    probe.move(900, 900)
    probe.post(frame.hwnd, TRAY_MESSAGE, 0, WM_RBUTTONUP)
    return wait_for(menus)[0]


def click_menu_item(menu, index):
    # Three items and a separator before the last: the separator is a short row.
    item_height = (menu.client.height - 8) // len(MENU_ITEMS)
    top = menu.client.top + 3 + item_height * index + (8 if index == 2 else 0)
    probe.click(menu.client.left + 30, top + item_height // 2)


class TrayAndDpi(unittest.TestCase):
    def setUp(self):
        os.makedirs(WORK, exist_ok=True)
        self.launcher = None

    def tearDown(self):
        if self.launcher is not None:
            self.launcher.stop(self._testMethodName)

    def test_TrayMenu(self):
        self.launcher = launcher = Launcher("tray_menu", files={"Setting.ini": b"1093,1"})
        frame = launcher.wait_window(MAIN_SIZE)
        launcher.wait_for_line("Tray icon added")
        launcher.wait_for_line("Download speed cap: 0 bytes/s")

        # Left click with no game: the minimised frame comes back, in front.
        probe.post(frame.hwnd, 0x0112, SC_MINIMIZE)
        wait_for(lambda: probe.rect(frame.hwnd).minimized)
        probe.post(frame.hwnd, TRAY_MESSAGE, 0, WM_LBUTTONDOWN)
        launcher.wait_for_line("Tray: launcher window brought back")
        back = wait_for(lambda: (lambda w: w if not w.minimized and w.visible else None)(probe.rect(frame.hwnd)))
        self.assertTrue(back.foreground)

        # Right click: the menu, in Chinese.
        menu = open_menu(frame)
        launcher.wait_for_line("Tray menu opened")
        time.sleep(0.5)
        shot = screens.capture("tray_menu.png")
        screens.capture("tray_menu_close.png", box=menu.rect)
        self.assertTrue(screens.drawn(shot, menu.client.inset(3)), "the menu's items are drawn")

        # 限速: the skinned dialog; two steps up from no cap is 256 KB/s; OK saves and applies it.
        click_menu_item(menu, 1)
        dialog = launcher.wait_window(DIALOG_SIZE)
        self.assertEqual(dialog.title, "下載限速")
        self.assertTrue(dialog.topmost)
        for _ in range(2):
            probe.click(*FASTER.offset(dialog.rect.left, dialog.rect.top).center)
            time.sleep(0.3)
        time.sleep(0.5)
        shot = screens.capture("speed_cap_dialog.png")
        screens.capture("speed_cap_dialog_close.png", box=dialog.rect)
        self.assertTrue(screens.drawn(shot, VALUE_SLOT.offset(dialog.rect.left, dialog.rect.top).inset(4)),
                        "the chosen cap is drawn")
        probe.click(*OK.offset(dialog.rect.left, dialog.rect.top).center)
        launcher.wait_for_line("Download speed cap: 262144 bytes/s")
        wait_for(lambda: not probe.rect(dialog.hwnd).visible)
        with open(os.path.join(launcher.folder, "Setting.ini"), "rb") as f:
            self.assertEqual(f.read(), b"1093,1\r\nDownloadSpeedCap=262144", "the boss key's line stays first")

        # 結束: the exit question, its buttons in Chinese; Cancel keeps everything.
        menu = open_menu(frame)
        click_menu_item(menu, 2)
        box = wait_for(lambda: self.exit_question(launcher))
        shot = screens.capture("exit_question.png")
        dialogs = [w for w in probe.list(cls="#32770", visible=True) if w.hwnd == box.hwnd]
        if dialogs:
            screens.capture("exit_question_close.png", box=dialogs[0].rect)
        self.assertEqual(sorted(text.replace("&", "") for _, text in box.buttons), sorted(["確定", "取消"]))
        probe.msgbox(answer="cancel", timeout=20)
        time.sleep(0.5)
        self.assertIsNone(launcher.process.poll())
        self.assertNotIn("Tray icon removed", launcher.lines())

    def exit_question(self, launcher):
        try:
            return probe.msgbox(title="Korvane微端", timeout=2)
        except probe.NotFound:
            return None

    def test_Dpi144(self):
        set_dpi(144)
        try:
            self.launcher = launcher = Launcher("dpi_144")
            # The largest scale not above 150 % that fits the screen (Wine's work area is all of it).
            screen = screen_size()
            percent = 150 if all(a <= b for a, b in zip(scaled(MAIN_SIZE, 150), screen)) else 125
            main_size = scaled(MAIN_SIZE, percent)
            frame = launcher.wait_window(main_size, timeout=120)
            launcher.wait_for_line("Window MainFrame: skin at %d %% (144 DPI)" % percent)
            launcher.wait_for_line("Window SplashScreen: skin at 150 % (144 DPI)")
            self.assertEqual((frame.rect.left, frame.rect.top),
                             ((screen[0] - main_size[0]) // 2, (screen[1] - main_size[1]) // 2))
            loading = launcher.of_size(scaled(SPLASH_SIZE, 150))
            self.assertEqual(len(loading), 1, "the hidden loading window at 150 %")
            # The close medallion stands at its layout place, scaled: clicking its middle asks.
            close = Rect(1161, 166, 1216, 222)
            x, y = (frame.rect.left + close.center[0] * percent // 100, frame.rect.top + close.center[1] * percent // 100)
            medallion = Rect(x - 10, y - 10, x + 10, y + 10)
            # The login page's white popup is drawn by itself; the frame's own picture may reach a
            # busy display later, so the shot waits for the frame's art where the layout puts it.
            wait_for(lambda: (lambda s: s if screens.drawn(s, medallion) else None)(
                screens.capture("main_frame_%d.png" % percent)), timeout=30)
            screens.capture("main_frame_%d_close.png" % percent, box=frame.rect)
            probe.click(x, y)
            launcher.answer_exit_question("ok")
            self.assertEqual(launcher.ended_with(), 0)
        finally:
            set_dpi(96)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
