#!/usr/bin/env bash
# Benchmarks: the trackers' cost per cycle and its fitted growth (native) and, under Wine with the
# stand-in, one full refresh of the accessed-files list. They print figures and never fail on time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null && cmake --build --preset native --target tracker_bench tallowfen-collector
build/native/bin/tracker_bench
/usr/bin/python3 samba/bench/collector_cost.py build/native/bin/tallowfen-collector 30
cmake --preset windows >/dev/null && cmake --build --preset windows --target list_refresh_bench samba_adapter_bench
export TALLOWFEN_FORCE_XVFB=1
source scripts/wine-env.sh build/windows
trap tallowfen_wine_stop EXIT
tallowfen_wine_start
wine build/windows/samba/samba_adapter_bench.exe </dev/null
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netapi32=n" wine build/windows/bench/list_refresh_bench.exe </dev/null
