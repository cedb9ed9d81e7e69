#!/usr/bin/env bash
# Installs the Debian packages that building, testing, the demo and the benchmarks need.
# Quick when everything is present: apt runs only for missing packages.
set -euo pipefail
packages=(
  cmake ninja-build g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 googletest librapidxml-dev lzma-dev libcurl4-openssl-dev
  wine wine64 xvfb xauth x11-utils nginx-light python3 imagemagick fonts-wqy-microhei clang
  python3-pil fonts-noto-cjk xdotool locales
  libbenchmark-dev xxhash libxxhash-dev curl xz-utils openssl osslsigncode procps time
  libgtest-dev libgmock-dev ccache
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The 32-bit Wine (wine32 of the i386 architecture, beside wine64) runs the i686 build's tests. It
# is a 32-bit Linux program: where the kernel refuses i386 executables, Debian's wine command
# would pick it and fail every start ("Exec format error"), so it is installed only where the
# i386 C library's loader runs.
i386_loader=/usr/lib/i386-linux-gnu/ld-linux.so.2
want_wine32=0
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  if [ ! -x "$i386_loader" ] || "$i386_loader" --version >/dev/null 2>&1; then
    want_wine32=1
  else
    echo "install-deps: this machine cannot run 32-bit programs; wine32 is left out (no i686 tests)" >&2
  fi
fi
if [ ${#missing[@]} -eq 0 ] && [ $want_wine32 = 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
apt_get() { $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"; }   # another apt may hold the lock
if [ $want_wine32 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
apt_get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ $want_wine32 = 1 ]; then
  # The C library first: only a machine that runs its loader gets the 32-bit Wine.
  apt_get install -y -q --no-install-recommends libc6:i386
  if "$i386_loader" --version >/dev/null 2>&1; then
    apt_get install -y -q --no-install-recommends wine32:i386
  else
    echo "install-deps: this machine cannot run 32-bit programs; wine32 is left out (no i686 tests)" >&2
  fi
fi
