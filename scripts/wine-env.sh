#!/usr/bin/env bash
# Brings up (start) or tears down (stop) what the Windows build's tests run in: an Xvfb
# display of 1920 x 1080 x 24, a private Wine prefix booted once as a Taiwanese player's Windows
# (a zh_TW locale, a Traditional Chinese font in its Fonts folder and the system's font links), and a persistent wineserver so that every further program start is
# cheap. Several checkouts may run at once on different displays (KORVANE_XVFB_DISPLAY); stop
# ends only the Xvfb that this checkout's start launched.
# Usage: scripts/wine-env.sh start|stop
set -euo pipefail
source "$(dirname "$0")/wine-defaults.sh"
# One pid file per display: a stop with another display set never touches this one's record.
pidfile="$WINEPREFIX.xvfb-$KORVANE_XVFB_DISPLAY.pid"
lock="/tmp/.X$KORVANE_XVFB_DISPLAY-lock"
# KORVANE_XVFB_SIZE gives a larger screen for a run that needs one (the main frame at 150 % is
# 1920 x 1244); the tests expect the default.
screen_size=${KORVANE_XVFB_SIZE:-1920x1080}

# The font the test prefix gets: Noto Sans CJK (its "Noto Sans CJK TC" face has the Taiwanese
# glyph forms), from Debian's fonts-noto-cjk. Wine also lists the fonts fontconfig finds under
# "<family> (TrueType)" names and removes those values again at each start, so ours has a name
# of its own.
font_source=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
font_value="Noto Sans CJK Regular (TrueType)"
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'

# The font links a Taiwanese Windows has: the faces of system dialogs, menus and balloons fall back
# to the Chinese font for the glyphs they lack, so 確定/取消 render instead of boxes.
linked_faces="Tahoma|MS Shell Dlg|MS Shell Dlg 2|Microsoft Sans Serif|Segoe UI|Arial|Lucida Sans Unicode|Tahoma Bold"
fontlink_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'

xvfb_running() {
  [ -f "$lock" ] && kill -0 "$(tr -d ' ' < "$lock")" 2>/dev/null
}

# The pid in our pid file, when that process is still the Xvfb of our display.
our_xvfb() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile")
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q "^Xvfb :$KORVANE_XVFB_DISPLAY " || return 1
  echo "$pid"
}

# Checkouts started before the pid file named its display kept "<prefix>.xvfb.pid"; adopt it
# when it records this display's Xvfb, so that a running 1280 x 800 screen is replaced.
adopt_old_pidfile() {
  local old="$WINEPREFIX.xvfb.pid"
  [ -f "$old" ] && [ ! -f "$pidfile" ] || return 0
  cp "$old" "$pidfile"
  if our_xvfb >/dev/null; then rm -f "$old"; else rm -f "$pidfile"; fi
}

screen_matches() {
  xdpyinfo -display "$DISPLAY" 2>/dev/null | grep -q "dimensions: *$screen_size pixels"
}

start_xvfb() {
  rm -f "$lock" "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY"
  # -noreset: without it the server resets (and moves the pointer) whenever its last client leaves.
  Xvfb "$DISPLAY" -screen 0 "${screen_size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  echo $! > "$pidfile"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$KORVANE_XVFB_DISPLAY" ] && break; sleep 0.1; done
}

stop_our_xvfb() {
  local pid
  if pid=$(our_xvfb); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pidfile"
}

install_font() {
  [ -f "$font_source" ] || { echo "wine-env: $font_source missing (fonts-noto-cjk)" >&2; return 0; }
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  local name
  name=$(basename "$font_source")
  mkdir -p "$fonts"
  cmp -s "$font_source" "$fonts/$name" || cp "$font_source" "$fonts/$name"
  # Registered as Windows registers an installed font, so GDI and GDI+ find it by family name.
  if ! grep -qF "\"$font_value\"=\"$name\"" "$WINEPREFIX/system.reg" 2>/dev/null; then
    # (system.reg is written when the wineserver saves the registry; until then a second start
    # adds the same value again, which is harmless.)
    timeout 120 wine reg add "$fonts_key" /v "$font_value" /t REG_SZ /d "$name" /f >/dev/null 2>&1 || true
  fi
}

# The prefix's locale files for zh_TW.UTF-8 (wine-defaults.sh points LOCPATH at them), compiled
# from the system's locale sources into the build tree: nothing is installed system-wide.
make_locale() {
  local target="$KORVANE_LOCALE_DIR/zh_TW.UTF-8"
  [ -f "$target/LC_CTYPE" ] && return 0
  mkdir -p "$KORVANE_LOCALE_DIR"
  localedef -i zh_TW -f UTF-8 "$target" >/dev/null 2>&1 ||
    echo "wine-env: zh_TW.UTF-8 could not be compiled (Debian package locales); Wine runs in English" >&2
}

# SystemLink values are REG_MULTI_SZ ("file,face" lines), written through one .reg file.
link_fonts() {
  grep -qF 'FontLink\\SystemLink' "$WINEPREFIX/system.reg" 2>/dev/null && return 0
  local reg="$WINEPREFIX.fontlink.reg"
  python3 - "$reg" "$fontlink_key" "$linked_faces" "$(basename "$font_source"),Noto Sans CJK TC" <<'PY'
import sys
path, key, faces, link = sys.argv[1:]
data = (link + "\0\0").encode("utf-16-le")
hexed = ",".join("%02x" % b for b in data)
with open(path, "w", encoding="utf-16") as out:
    out.write("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n" % key)
    for face in faces.split("|"):
        out.write('"%s"=hex(7):%s\r\n' % (face, hexed))
PY
  timeout 120 wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || true
}

# A program that crashes under Wine starts Wine's debugger, whose crash dialog would wait on the
# virtual display until the test's time limit; without the dialog the debugger writes the
# backtrace to the program's output and the program ends at once.
no_crash_dialog() {
  grep -qF '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null && return 0
  timeout 120 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 || true
}

# Wine links the user's shell folders (Desktop, Documents, Downloads, ...) to the home folder of
# whoever boots the prefix, so a shortcut the launcher writes on the desktop would land in $HOME.
# Each such link becomes a real folder inside the prefix (Wine leaves real folders alone).
private_shell_folders() {
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
}

# Wine's desktop process comes up with the first program that needs one and goes a little after
# the last one ends. A program started while it comes up can wait a minute for it, and the desktop
# keeps the output pipe of the program that started it open, so a caller reading that output waits
# for the desktop to end. One started here, with no output, stays for the session instead.
keep_desktop() {
  local pidfile="$WINEPREFIX.desktop.pid" pid
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q explorer; then
      return 0
    fi
  fi
  setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  echo $! > "$pidfile"
}

adopt_old_pidfile
case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    if xvfb_running && ! screen_matches; then
      if our_xvfb >/dev/null; then
        stop_our_xvfb
      else
        echo "wine-env: display $DISPLAY is not ${screen_size} and belongs to someone else" >&2
        exit 1
      fi
    fi
    xvfb_running || start_xvfb
    # The persistent server comes first: a server that a program start brings up lingers only
    # while programs run, and the next test to start one would leave Wine's services holding
    # that test's output open until CTest gives up on it.
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Booting Wine prefix $WINEPREFIX"
      timeout 300 wineboot -i >/dev/null 2>&1 || true
    fi
    make_locale
    korvane_taiwan_locale
    install_font
    link_fonts
    no_crash_dialog
    # The first program start of a session brings up Wine's services; let that happen here
    # rather than inside a test's time limit.
    timeout 300 wine cmd /c exit >/dev/null 2>&1 || true
    # After that first start: a new prefix makes its shell folder links while it comes up.
    private_shell_folders
    keep_desktop
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX.desktop.pid"
    stop_our_xvfb
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
