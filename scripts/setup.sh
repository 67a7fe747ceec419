#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root). Quick when
# everything is there already.
#   scripts/setup.sh [bench]      bench: also what only the benchmarks use
set -euo pipefail

packages=(
  cmake make g++ googletest libbenchmark-dev python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev
  wine wine64 xvfb xauth x11-xserver-utils imagemagick
  samba smbclient python3-impacket nlohmann-json3-dev libtdb-dev
  x11vnc novnc websockify chromium locales
)
# The benchmarks measure the program on a display with a window manager, as on a desktop.
if [ "${1:-}" = bench ]; then
  packages+=(openbox)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
