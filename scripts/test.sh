#!/usr/bin/env bash
# The test command: installs what it needs, builds the native and the Windows presets and runs
# every tier (unit on Linux; the Windows tests and the acceptance tests under Wine on Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

cmake --preset windows >/dev/null
cmake --build --preset windows

# Tests always get a display of their own, whatever display the caller has.
export TALLOWFEN_FORCE_XVFB=1
source scripts/wine-env.sh build/windows
trap tallowfen_wine_stop EXIT
tallowfen_wine_start
tallowfen_hold_desktop build/windows/bin/desktop_keeper.exe
ctest --preset windows
