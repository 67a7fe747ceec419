#!/usr/bin/env bash
# Benchmarks: the trackers' cost per cycle and its fitted growth (native) and, under Wine with the
# stand-in, one cycle of a shown list from enumeration to display with the user-interface thread's
# answer times meanwhile, and the program's steady CPU and memory. They print figures and never
# fail on time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh bench
cmake --preset native >/dev/null && cmake --build --preset native --target tracker_bench tallowfen-collector samba_database_bench
build/native/bin/tracker_bench
# The collector against a private smbd with real clients (add --opens 10,1000,10000,100000 for
# the largest server measured; making 100,000 opens takes several minutes).
/usr/bin/python3 samba/bench/collector_scale.py build/native/bin/tallowfen-collector
cmake --preset windows >/dev/null &&
  cmake --build --preset windows --target list_refresh_bench samba_adapter_bench Tallowfen tfprobe \
    netapi32_standin desktop_keeper
export TALLOWFEN_FORCE_XVFB=1
source scripts/wine-env.sh build/windows
x11_key='HKCU\Software\Wine\X11 Driver'
window_manager=""
stop_window_manager() {
  # Only the window manager this script started, while it is still that process.
  if [ -n "$window_manager" ] && [ "$(cat "/proc/$window_manager/comm" 2>/dev/null)" = openbox ]; then
    kill "$window_manager" 2>/dev/null || true
    wait "$window_manager" 2>/dev/null || true
  fi
  window_manager=""
}
# The prefix is the tests' one: it gets back the window handling the tests run with.
# The value is gone already after the run with a window manager, and the server must be stopped
# all the same.
trap 'stop_window_manager; wine reg delete "$x11_key" /v Managed /f </dev/null >/dev/null 2>&1 || true; tallowfen_wine_stop' EXIT
tallowfen_wine_start
tallowfen_hold_desktop build/windows/bin/desktop_keeper.exe
# Without a window manager every hide of a shown window waits for one; none is wanted here.
wine reg add "$x11_key" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
wine build/windows/samba/samba_adapter_bench.exe </dev/null
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netapi32=n" wine build/windows/bench/list_refresh_bench.exe </dev/null
python3 bench/steady_bench.py --build build/windows
# A desktop has a window manager, which draws the windows' frames. Without one Wine draws them
# itself, and during an alert the blinking caption icon has it repaint the main window's whole
# frame twice a second. The sessions once more, on the display with a window manager and the
# windows left to it, as on a desktop.
wine reg delete "$x11_key" /v Managed /f </dev/null >/dev/null 2>&1 || true
openbox </dev/null >/dev/null 2>&1 &
window_manager=$!
sleep 1
python3 bench/steady_bench.py --build build/windows --only sessions --display "a window manager"
stop_window_manager
