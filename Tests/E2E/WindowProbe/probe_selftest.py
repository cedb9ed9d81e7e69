"""The window probe's own tests: every command against the windows of korvane-probe-target,
under Wine on the test display. The target logs what reaches its windows; the tests compare that
with what the probe did and reported.

Usage: probe_selftest.py <korvane-probe-target.exe> <work folder> <TestCase> [unittest options]
"""
import os
import sys
import time
import unittest

import probe
import screens
from probe import NotFound, ProbeError, Rect

TARGET, WORK = sys.argv[1], sys.argv[2]

# Where the target puts its windows and what it draws: kept in step with Target/TargetPainting.h.
AT = (200, 150)
MAIN_SIZE = (480, 300)
LAYERED_SIZE = (300, 200)
GAP = 40
MAIN_TITLE = 'Korvane 探針 "主視窗"'
LAYERED_TITLE = "載入中"
MAIN_BACKGROUND = (24, 48, 96)
GDIPLUS_TEXT_BOX = Rect(20, 20, 460, 80)
GDI_TEXT_BOX = Rect(20, 110, 460, 170)
EMPTY_BOX = Rect(20, 200, 460, 280)
FONT = "Noto Sans CJK TC"
SHOW_MESSAGE_BOX = "WM_USER+1"   # wParam bit 0: second button default; bit 1: Yes/No
MESSAGE_BOX_TITLE = "Korvane 提示"
MESSAGE_BOX_TEXT = "確定要離開 Korvane 嗎？\n下載會在下次啟動時繼續。"
SC_MINIMIZE, SC_RESTORE = 0xF020, 0xF120


class Target:
    """One run of the target program; its windows and its event log."""

    def __init__(self, name):
        os.makedirs(WORK, exist_ok=True)
        self.log = os.path.join(WORK, name + ".log")
        if os.path.exists(self.log):
            os.remove(self.log)
        self.process = probe.start(TARGET, probe.windows_path(self.log), "--at", *AT,
                                   log=os.path.join(WORK, name + ".wine.txt"))
        ready = self.wait_for(lambda line: line.startswith("ready "), timeout=90)
        fields = dict(item.split("=") for item in ready.split()[1:])
        self.pid, self.main, self.layered = (int(fields[k]) for k in ("pid", "main", "layered"))

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def wait_for(self, match, timeout=10, after=0):
        """The first log line from index `after` on for which match is true."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.lines()[after:]:
                if match(line):
                    return line
            if time.monotonic() > deadline:
                raise AssertionError(f"no such line in {self.log}:\n" + "\n".join(self.lines()))
            if self.process.poll() is not None and not os.path.exists(self.log):
                raise AssertionError(f"the target ended ({self.process.returncode}) without a log")
            time.sleep(0.1)

    def wait_for_line(self, text, timeout=10, after=0):
        return self.wait_for(lambda line: line == text, timeout, after)

    def close(self):
        if self.process.poll() is None:
            try:
                probe.post(self.main, probe.WM_CLOSE)
                self.process.wait(timeout=20)
            except Exception:
                self.process.kill()
                self.process.wait()


class TargetTest(unittest.TestCase):
    name = "target"

    @classmethod
    def setUpClass(cls):
        cls.target = Target(cls.name)

    @classmethod
    def tearDownClass(cls):
        cls.target.close()

    def client_point(self, window, x, y):
        client = probe.rect(window).client
        return client.left + x, client.top + y


class ListsWindows(TargetTest):
    name = "lists"

    def test_main_window_rectangles_styles_and_title(self):
        main = probe.wait(cls="OrrWindow", title=MAIN_TITLE, pid=self.target.pid)
        self.assertEqual(main.hwnd, self.target.main)
        self.assertEqual(main.title, MAIN_TITLE)
        expected = Rect(AT[0], AT[1], AT[0] + MAIN_SIZE[0], AT[1] + MAIN_SIZE[1])
        self.assertEqual(main.rect, expected)
        self.assertEqual(main.client, expected)  # borderless: all client area
        # CreateRoundRectRgn(0, 0, w + 1, h + 1, 5, 5) covers (0, 0)-(w, h).
        self.assertEqual(main.region, Rect(0, 0, *MAIN_SIZE))
        self.assertEqual(main.style & (probe.WS_POPUP | probe.WS_VISIBLE | probe.WS_MINIMIZEBOX),
                         probe.WS_POPUP | probe.WS_VISIBLE | probe.WS_MINIMIZEBOX)
        self.assertFalse(main.style & probe.WS_CAPTION)
        self.assertTrue(main.exstyle & probe.WS_EX_APPWINDOW)
        self.assertEqual((main.visible, main.minimized, main.maximized, main.topmost, main.layered),
                         (True, False, False, False, False))
        self.assertEqual((main.parent, main.owner), (0, 0))

    def test_layered_window_is_topmost_with_per_pixel_alpha_and_no_region(self):
        layered = probe.rect(self.target.layered)
        self.assertEqual(layered.title, LAYERED_TITLE)
        left = AT[0] + MAIN_SIZE[0] + GAP
        self.assertEqual(layered.rect, Rect(left, AT[1], left + LAYERED_SIZE[0], AT[1] + LAYERED_SIZE[1]))
        self.assertIsNone(layered.region)
        self.assertTrue(layered.topmost and layered.layered and layered.visible)
        self.assertTrue(layered.exstyle & probe.WS_EX_TOOLWINDOW)

    def test_filters_by_class_title_process_and_visibility(self):
        ours = probe.list(cls="OrrWindow", pid=self.target.pid)
        self.assertEqual(sorted(w.hwnd for w in ours), sorted([self.target.main, self.target.layered]))
        everything = probe.list(pid=self.target.pid)
        self.assertTrue(any(not w.visible for w in everything))  # its hidden helper windows
        self.assertTrue(all(w.visible for w in probe.list(pid=self.target.pid, visible=True)))
        self.assertEqual(probe.list(cls="OrrWindow", title="沒有這個視窗"), [])

    def test_minimised_and_restored_state(self):
        probe.post(self.target.main, "WM_SYSCOMMAND", SC_MINIMIZE)
        self.assertTrue(self.poll(lambda: probe.rect(self.target.main).minimized))
        probe.post(self.target.main, "WM_SYSCOMMAND", SC_RESTORE)
        self.assertTrue(self.poll(lambda: not probe.rect(self.target.main).minimized))
        self.assertEqual(probe.rect(self.target.main).rect.left, AT[0])

    def test_wait_times_out_and_reports_what_stays(self):
        started = time.monotonic()
        with self.assertRaises(NotFound):
            probe.wait(cls="OrrWindow", title="沒有這個視窗", timeout=1)
        self.assertLess(time.monotonic() - started, 30)
        with self.assertRaises(NotFound):
            probe.wait_gone(cls="OrrWindow", pid=self.target.pid, timeout=0.5)

    def test_bad_usage_and_dead_handles(self):
        for args in (["bogus"], ["post", "x", "WM_CLOSE"], ["post", "1", "WM_NOPE"], ["key", "alt+"],
                     ["list", "--class"], ["msgbox", "--answer", "maybe"], []):
            with self.assertRaises(ProbeError) as raised:
                probe.default().run(*args)
            self.assertEqual(raised.exception.code, 2, args)
        for call in (lambda: probe.rect(12345), lambda: probe.post(12345, "WM_CLOSE"),
                     lambda: probe.foreground(12345)):
            with self.assertRaises(NotFound):
                call()

    @staticmethod
    def poll(condition, timeout=10):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.2)
        return True


class InputReachesWindows(TargetTest):
    name = "input"

    def test_clicks_reach_the_window_under_the_cursor(self):
        cases = [  # window, client point, probe options, the target's log lines
            (self.target.main, (50, 40), {}, ["main down left 50 40", "main up left 50 40"]),
            (self.target.main, (60, 50), {"double": True}, ["main double left 60 50"]),
            (self.target.main, (70, 60), {"right": True}, ["main down right 70 60", "main up right 70 60"]),
            (self.target.layered, (80, 30), {}, ["layered down left 80 30", "layered up left 80 30"]),
        ]
        for window, (x, y), options, expected in cases:
            with self.subTest(expected=expected[0]):
                seen = len(self.target.lines())
                probe.click(*self.client_point(window, x, y), **options)
                for line in expected:
                    self.target.wait_for_line(line, after=seen)

    def test_move_reaches_the_point_or_says_it_did_not(self):
        probe.move(300, 200)
        probe.move(1919, 1079)  # the last pixel of the 1920 x 1080 screen
        with self.assertRaises(NotFound):
            probe.move(5000, 200)  # off the screen: the cursor stops at its edge

    def test_posted_and_sent_messages_arrive_with_their_parameters(self):
        probe.post(self.target.main, "WM_USER+190", 5, 6)
        self.target.wait_for_line("main message 1214 5 6")
        self.assertEqual(probe.send(self.target.main, 1215, 7, -8), -1)  # the target answers w + l
        self.target.wait_for_line("main message 1215 7 -8")
        probe.post(self.target.layered, "0x4C0", 0x10, 0)
        self.target.wait_for_line("layered message 1216 16 0")

    def test_foreground_brings_the_window_to_the_front(self):
        probe.foreground(self.target.main)
        self.assertTrue(probe.rect(self.target.main).foreground)

    def test_alt_f4_closes_the_window_through_the_default_handling(self):
        target = Target("alt_f4")
        try:
            probe.key("alt+f4", window=target.main)
            for line in ("main key 0x12 sys", "main key 0x73 sys", "main close", "exit"):
                target.wait_for_line(line)
            probe.wait_gone(cls="OrrWindow", pid=target.pid)
            self.assertEqual(target.process.wait(timeout=20), 0)
        finally:
            target.close()


class AnswersMessageBoxes(TargetTest):
    name = "msgbox"

    def ask(self, options, answer):
        """Has the target show a message box, answers it, and returns the box and its result."""
        seen = len(self.target.lines())
        probe.post(self.target.main, SHOW_MESSAGE_BOX, options)
        box = probe.msgbox(answer=answer, pid=self.target.pid)
        result = self.target.wait_for(lambda line: line.startswith("msgbox result "), after=seen)
        return box, int(result.split()[-1])

    def test_reads_title_text_buttons_and_default(self):
        seen = len(self.target.lines())
        probe.post(self.target.main, SHOW_MESSAGE_BOX, 0)
        box = probe.msgbox()
        self.assertEqual((box.title, box.text), (MESSAGE_BOX_TITLE, MESSAGE_BOX_TEXT))
        self.assertEqual([b[0] for b in box.buttons], [1, 2])
        self.assertEqual((box.default, box.owner, box.pid), (1, self.target.main, self.target.pid))
        # Still open: it was only read.
        again = probe.msgbox(answer="ok", timeout=1)
        self.assertEqual(again.hwnd, box.hwnd)
        self.target.wait_for_line("msgbox result 1", after=seen)

    def test_answers_with_the_named_button(self):
        for options, answer, result in ((0, "ok", 1), (0, "cancel", 2), (2, "no", 7)):
            with self.subTest(answer=answer):
                box, got = self.ask(options, answer)
                self.assertEqual(got, result)
                self.assertEqual(box.default, 1 if options == 0 else 6)

    def test_answers_with_return_and_escape(self):
        # Return presses the default button; Escape cancels.
        for options, answer, result in ((0, "enter", 1), (3, "enter", 7), (0, "escape", 2)):
            with self.subTest(options=options, answer=answer):
                box, got = self.ask(options, answer)
                self.assertEqual(box.default, {0: 1, 3: 7}[options])
                self.assertEqual(got, result)

    def test_refuses_a_button_the_box_does_not_have(self):
        seen = len(self.target.lines())
        probe.post(self.target.main, SHOW_MESSAGE_BOX, 0)
        with self.assertRaises(NotFound):
            probe.msgbox(answer="yes")
        probe.msgbox(answer="cancel")
        self.target.wait_for_line("msgbox result 2", after=seen)

    def test_no_box_is_a_time_out(self):
        with self.assertRaises(NotFound):
            probe.msgbox(timeout=0.5)


class DrawsChineseText(TargetTest):
    name = "text"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.main = probe.rect(cls.target.main)
        cls.layered = probe.rect(cls.target.layered)
        time.sleep(1)  # let the first paint reach the screen
        cls.shot = screens.capture("probe_target.png")
        screens.capture("probe_target_windows.png",
                        box=Rect(cls.main.rect.left, cls.main.rect.top, cls.layered.rect.right, cls.main.rect.bottom))

    def test_fonts_are_found_by_family_name_with_every_glyph(self):
        self.target.wait_for_line(f"font gdiplus family={FONT} status=0")
        self.target.wait_for_line(f"font gdi face={FONT} missing=0")

    def test_text_boxes_are_drawn_and_empty_ones_are_not(self):
        origin = self.main.client
        for box in (GDIPLUS_TEXT_BOX, GDI_TEXT_BOX):
            stats = screens.box_stats(self.shot, box.offset(origin.left, origin.top), MAIN_BACKGROUND)
            self.assertGreater(stats["fraction"], 0.05, stats)
        self.assertFalse(screens.drawn(self.shot, EMPTY_BOX.offset(origin.left, origin.top), MAIN_BACKGROUND))

    def test_layered_window_blends_by_its_alpha(self):
        r = self.layered.rect
        pixels = screens.Pixels(self.shot, Rect(r.left - 1, r.top, r.right, r.bottom))
        behind = pixels.at(0, 0)  # the screen just left of the window
        self.assertEqual(pixels.at(1, 0), behind)  # transparent rounded corner
        opaque = pixels.at(1 + r.width // 2, 10)
        self.assertEqual(opaque, (230, 120, 30))
        half = pixels.at(1 + r.width // 2, r.height - 10)  # alpha 128 over what is behind
        for got, colour, back in zip(half, opaque, behind):
            self.assertAlmostEqual(got, (colour * 128 + back * 127) / 255, delta=3)

    def test_pixel_reads_the_screen(self):
        x, y = self.main.client.left + EMPTY_BOX.left + 5, self.main.client.top + EMPTY_BOX.top + 5
        self.assertEqual(probe.pixel(x, y), MAIN_BACKGROUND)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
