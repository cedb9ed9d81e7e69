# Sourced by every script that runs Windows programs: the project's private Wine prefix (inside
# the build tree of this checkout, so separate checkouts never share one), the virtual display,
# and the quiet Wine settings.
_korvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${KORVANE_WINEPREFIX:=$_korvane_root/build/wine-prefix}"
: "${KORVANE_XVFB_DISPLAY:=77}"
export KORVANE_WINEPREFIX KORVANE_XVFB_DISPLAY
export WINEPREFIX="$KORVANE_WINEPREFIX"
export WINEDEBUG=-all
# winemenubuilder would write menu entries and MIME types into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=":$KORVANE_XVFB_DISPLAY"
# Graphics drivers and font caches that Wine's programs load keep their caches under
# XDG_CACHE_HOME (the home folder's .cache by default): keep them beside the prefix instead.
export XDG_CACHE_HOME="$KORVANE_WINEPREFIX.cache"
# A Taiwanese player's Windows: Wine takes its locale and interface language from the Unix
# locale, compiled by wine-env.sh into the build tree.
export KORVANE_LOCALE_DIR="$KORVANE_WINEPREFIX.locale"
korvane_taiwan_locale() {
  if [ -f "$KORVANE_LOCALE_DIR/zh_TW.UTF-8/LC_CTYPE" ]; then
    # (bash itself warns that it cannot take the locale: it reads LOCPATH only at its own start)
    { export LOCPATH="$KORVANE_LOCALE_DIR" LANG=zh_TW.UTF-8 LC_ALL=zh_TW.UTF-8; } 2>/dev/null
  fi
}
korvane_taiwan_locale
