#!/usr/bin/env bash
# The run command: builds Tallowfen.exe and starts it under Wine, on the caller's display or,
# when there is none, on a private Xvfb display, leaving a screenshot of the window.
#
#   scripts/run.sh                       the demo: a private Samba server on loopback, the
#                                        collector and a few scripted SMB clients that come and go
#   scripts/run.sh --system [--smb-conf FILE]
#                                        this machine's own Samba server (default configuration
#                                        /etc/samba/smb.conf), through a collector from the build
#   scripts/run.sh --plain               the program alone, with Wine's own (empty) enumerations
#
# Everything it starts is ended, by process id, when the program ends or on Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=demo
smb_conf=/etc/samba/smb.conf
while [ $# -gt 0 ]; do
  case "$1" in
    --system) mode=system ;;
    --plain) mode=plain ;;
    --smb-conf) [ $# -ge 2 ] || { echo "--smb-conf needs a file" >&2; exit 2; }; smb_conf=$2; shift ;;
    *) echo "usage: scripts/run.sh [--system [--smb-conf FILE] | --plain]" >&2; exit 2 ;;
  esac
  shift
done

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target Tallowfen tfprobe tallowfen_resource_ids netapi32_samba
if [ "$mode" != plain ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target tallowfen-collector
fi

build=build/windows
source "$build/generated/resource_ids.sh"  # TALLOWFEN_CAPTION, from res/resource.h
source scripts/wine-env.sh "$build"
demo_dir=$(realpath -m build/samba-demo)
collector_pid="" clients_pid="" smbd_started="" program_pid=""
finish() {
  trap - EXIT INT TERM
  set +e
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; fi
  for pid in $clients_pid $collector_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "$smbd_started" ]; then scripts/samba-server.sh stop "$demo_dir"; fi
  tallowfen_wine_stop
}
trap finish EXIT
trap 'exit 130' INT TERM

program=$build/bin/Tallowfen.exe
program_overrides=$WINEDLLOVERRIDES
if [ "$mode" != plain ]; then
  [ "$(id -u)" = 0 ] || { echo "run.sh: watching Samba needs root (smbstatus lists sessions to root only)" >&2; exit 1; }
  if [ "$mode" = demo ]; then
    port=44545
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
    scripts/samba-server.sh stop "$demo_dir"
    private=$(scripts/samba-server.sh start "$demo_dir" "$port")
    smbd_started=yes
    smb_conf=$private/smb.conf
    snapshot=$private/snapshot/snapshot
    echo "A private Samba server runs on 127.0.0.1 port $port (configuration $smb_conf)."
  else
    snapshot=$(realpath -m build/samba-system)/snapshot
  fi
  build/native/bin/tallowfen-collector --smb-conf "$smb_conf" --snapshot "$snapshot" &
  collector_pid=$!
  # The adapter goes beside a copy of the program; TALLOWFEN_SNAPSHOT tells it where to read.
  mkdir -p "$build/samba-run"
  cp "$build/bin/Tallowfen.exe" "$build/samba/netapi32.dll" "$build/samba-run/"
  program=$build/samba-run/Tallowfen.exe
  program_overrides="$WINEDLLOVERRIDES;netapi32=n"
  export TALLOWFEN_SNAPSHOT=$snapshot
fi

tallowfen_wine_start
on_xvfb=${tallowfen_xvfb_pid:+yes}

WINEDLLOVERRIDES=$program_overrides wine "$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
shown=""
wine "$build/bin/tfprobe.exe" wait-window "$TALLOWFEN_CAPTION" 30000 </dev/null >/dev/null 2>&1 && shown=yes
if [ "$mode" = demo ]; then
  # The clients begin once the window is there, so the newcomer sees the first one arrive.
  /usr/bin/python3 samba/demo/demo_clients.py "$port" "$private" &
  clients_pid=$!
fi
if [ -n "$shown" ]; then
  if [ -n "$on_xvfb" ]; then
    mkdir -p "$build/screenshots"
    # let the first poll cycles fill the lists (and the demo's first client log on)
    if [ "$mode" = demo ]; then sleep 6; else sleep 2; fi
    import -window root "$build/screenshots/run.png"
    echo "Tallowfen is running on Xvfb display $DISPLAY; screenshot: $(realpath "$build/screenshots/run.png")"
  else
    echo "Tallowfen is running on display $DISPLAY"
  fi
fi
if [ "$mode" != plain ]; then
  echo "The logs are in Wine's drive C: $WINEPREFIX/drive_c/Tallowfen_Session.log and Tallowfen_SharedFile.log"
fi
echo "Press Ctrl+C to stop (or end the program with its Exit button)."
wait "$program_pid" || true
