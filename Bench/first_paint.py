"""Starts a program and prints the seconds until the pixel at the centre of the X screen stops
being black, then its process id. The screen is read a pixel at a time through libX11 (ctypes), so
polling every few milliseconds costs next to nothing beside the program measured.

Usage: first_paint.py <folder> <program> [arguments...]   (DISPLAY names the screen)
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
Z_PIXMAP = 2


def open_screen():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("first_paint: cannot open the display %r" % os.environ.get("DISPLAY"))
    root = x11.XDefaultRootWindow(display)
    x, y = x11.XDisplayWidth(display, 0) // 2, x11.XDisplayHeight(display, 0) // 2

    def centre():
        image = x11.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return 0
        # (1 x 1 images are left to the process's end: XDestroyImage is a macro over the struct.)
        return x11.XGetPixel(image, 0, 0) & 0xFFFFFF

    return centre


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, program, *arguments = argv
    centre = open_screen()
    deadline = time.monotonic() + 30
    while centre() != 0:
        if time.monotonic() > deadline:
            raise SystemExit("first_paint: the screen's centre did not clear")
        time.sleep(0.05)
    start = time.monotonic()
    process = subprocess.Popen(["wine", program, *arguments], cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    while centre() == 0:
        if time.monotonic() - start > 120:
            process.kill()
            raise SystemExit("first_paint: nothing painted within 120 s")
        time.sleep(0.005)
    print("%.3f %d" % (time.monotonic() - start, process.pid))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
