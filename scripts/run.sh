#!/usr/bin/env bash
# The run command: builds Tallowfen.exe and starts it under Wine, on the caller's display or,
# when there is none, on a private Xvfb display, leaving a screenshot of the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tallowfen tfprobe

build=build/windows
source scripts/wine-env.sh "$build"
trap tallowfen_wine_stop EXIT
tallowfen_wine_start
on_xvfb=${tallowfen_xvfb_pid:+yes}

wine "$build/bin/Tallowfen.exe" </dev/null >/dev/null 2>&1 &
program=$!
if wine "$build/bin/tfprobe.exe" wait-window "Tallowfen v1.1 - www.tallowfen.example" 30000 </dev/null >/dev/null 2>&1; then
  if [ -n "$on_xvfb" ]; then
    mkdir -p "$build/screenshots"
    sleep 2  # let the first poll cycles fill the lists before the picture is taken
    import -window root "$build/screenshots/run.png"
    echo "Tallowfen is running on Xvfb display $DISPLAY; screenshot: $(realpath "$build/screenshots/run.png")"
  else
    echo "Tallowfen is running on display $DISPLAY"
  fi
fi
echo "Press Ctrl+C to stop (or end the program with its Exit button)."
wait "$program" || true
