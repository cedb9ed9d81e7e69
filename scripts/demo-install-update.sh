# The demo's installer and self-update steps, sourced by scripts/demo.sh after its launcher step
# (it sets root, demo, port, publish and the Wine environment): the installer file started from a
# downloads folder installs itself and logs in with the key in its name at the service stand-ins;
# a second start is refused; then a newer signed launcher is published and the next start updates
# itself to it. Screenshots and log excerpts go to $demo/install-update/.

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$root/build/windows/CMakeCache.txt"; }

# log_excerpt <log> <pattern>: the lines of the launcher's log that prove a step.
log_excerpt() { tr -d '\r' <"$1" | grep -E "$2" | sed 's/^/  /'; }

wait_for_log() {  # <log> <pattern> <seconds>
  for ((i = 0; i < $3 * 2; ++i)); do
    [ -f "$1" ] && tr -d '\r' <"$1" | grep -Eq "$2" && return 0
    sleep 0.5
  done
  echo "no log line matching '$2' in $1 within $3 s" >&2
  return 1
}

shot() { sleep "${2:-1}"; import -window root "$steps/$1" 2>/dev/null || true; echo "  screenshot: $steps/$1"; }

# shot_window <name> <width> <height>: the whole screen once a window of that size is shown and
# drawn (Wine maps a window a moment before its first picture).
shot_window() {
  PYTHONPATH="$root/Tests/E2E" KORVANE_WINE_RUN="$root/cmake/wine-run.sh" KORVANE_SCREENSHOTS="$steps" \
    python3 - "$@" <<'PY' || echo "  (no drawn $2x$3 window to show)"
import sys, time
import screens
from wine_prefix import shown_x_windows
name, size = sys.argv[1], (int(sys.argv[2]), int(sys.argv[3]))
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    for box in shown_x_windows(size):
        if screens.drawn(screens.capture(name + ".window.png", box=box), (0, 0) + size, min_fraction=0.2):
            print("  screenshot: " + screens.capture(name))
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}

demo_start_services() {
  export KORVANE_SERVICES_STATE=$demo/services
  export KORVANE_TEST_HTTPS_PORT=$(cache_value KORVANE_TEST_HTTPS_PORT)
  export KORVANE_TEST_ADMIN_PORT=$(cache_value KORVANE_TEST_ADMIN_PORT)
  export KORVANE_TEST_STATS_PORT=$(cache_value KORVANE_TEST_STATS_PORT)
  export KORVANE_TEST_ROGUE_PORT=$((KORVANE_TEST_HTTPS_PORT + 1))
  bash "$root/Tests/Integration/serve_services.sh" start
  trap 'bash scripts/serve.sh stop "$demo/nginx"; bash Tests/Integration/serve_services.sh stop;
        bash scripts/wine-env.sh stop >/dev/null 2>&1 || true' EXIT
  # The token-login stand-in's certificate comes from the demo's own authority.
  wine "$root/build/windows/Tests/Windows/korvane-trust-test-ca.exe" add "$(winepath -w "$KORVANE_SERVICES_STATE/ca.pem")"
}

demo_first_run() {
  say "The installer file vrel_AbCdEf12.exe started from a downloads folder"
  # The admin stand-in names client version 1.0.7 for the key's server (3).
  "$publish" client --source "$demo/client-1.0.0" --version 1.0.7 --out "$demo/www" >/dev/null
  rm -rf "$appdata/Mirefell" "$appdata/OrrLauncher.txt"
  mkdir -p "$demo/下載"
  cp "$root/build/windows/bin/Korvane.exe" "$demo/下載/vrel_AbCdEf12.exe"
  (cd "$demo/下載" && wine vrel_AbCdEf12.exe >/dev/null 2>&1 &)
  wait_for_log "$appdata/OrrLauncher.txt" 'Log: +Installed$' 90
  echo "The installer's log ($appdata/OrrLauncher.txt):"
  log_excerpt "$appdata/OrrLauncher.txt" 'Installed|InstallFailed'
  echo "Installed files:"
  ls -l "$appdata/Mirefell/tolvarTW/" | sed 's/^/  /'
  local installed_log=$appdata/Mirefell/tolvarTW/Launcher.txt
  shot_window first-run-loading.png 591 304
  wait_for_log "$installed_log" 'Finished BLock' 90 || true
  echo "The installed copy's log ($installed_log):"
  log_excerpt "$installed_log" 'autologinkey=|Autokey Gets|cversion|AutoLoginUrlParam|POST:|Download Version'
  echo "The desktop link Korvane.lnk names:"
  strings "$(winepath -u "$(wine cmd /c echo %USERPROFILE%\\Desktop 2>/dev/null | tr -d '\r')")/Korvane.lnk" |
    grep -i 'tolvarTW.vrel.exe' | head -n 1 | sed 's/^/  /'

  say "The same installer again while the installed launcher runs"
  (cd "$demo/下載" && timeout 60 wine vrel_AbCdEf12.exe >/dev/null 2>&1)
  log_excerpt "$appdata/OrrLauncher.txt" 'Already installed'
  wine taskkill /F /IM vrel.exe >/dev/null 2>&1 || true
}

demo_self_update() {
  say "A newer signed launcher (version resource 1.0.0.2) published beside LauncherVersion.txt"
  mkdir -p "$demo/www/launcher"
  printf '1000002\r\n' >"$demo/www/launcher/LauncherVersion.txt"
  cp "$root/build/windows/bin/next/Korvane.exe" "$demo/www/launcher/vrel1000002.exe"
  ls -l "$demo/www/launcher" | sed 's/^/  /'
  local folder=$appdata/Mirefell/tolvarTW
  (cd "$folder" && wine vrel.exe >/dev/null 2>&1 &)
  shot_window self-update-splash.png 591 304
  wait_for_log "$folder/Launcher.txt" 'Run Updated' 90
  shot self-update-updated.png 4
  echo "The updated launcher's log ($folder/Launcher.txt):"
  log_excerpt "$folder/Launcher.txt" 'Run Updated|Deleting file'
  echo "vrel.exe's version resource now: $(python3 - "$folder/vrel.exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"\xbd\x04\xef\xfe\x00\x00\x01\x00")
ms, ls = (int.from_bytes(data[at + o:at + o + 4], "little") for o in (8, 12))
print("%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
PY
)"
  [ -e "$folder/vrel1000002.exe" ] && echo "  the download is still there" || echo "  the downloaded vrel1000002.exe is deleted"
  wine taskkill /F /IM vrel.exe >/dev/null 2>&1 || true
}

demo_install_and_update() {
  steps=$demo/install-update
  mkdir -p "$steps"
  appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
  demo_start_services
  demo_first_run
  demo_self_update
}
