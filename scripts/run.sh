#!/usr/bin/env bash
# The run command: builds Tallowfen.exe and starts it under Wine, on the caller's display or,
# when there is none, on a private Xvfb display that it offers as a live view (VNC and a browser
# page, on loopback) besides a screenshot of the window.
#
# Everything it starts is ended, by process id, when the program ends or on Ctrl+C, at any stage.
# One run at a time per checkout: a second one refuses and leaves the first alone.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
given=("$@")

usage() {
  cat <<'USAGE'
usage: scripts/run.sh [--plain | --system [--smb-conf FILE]]

  (no option)      the demo: a private Samba server on loopback, the collector and a few
                   scripted SMB clients that come and go (needs root)
  --system         this machine's own Samba server, through a collector from the build (needs root)
  --smb-conf FILE  with --system: the server's configuration (default /etc/samba/smb.conf)
  --plain          the program alone, with Wine's own (empty) enumerations
  -h, --help       this text
USAGE
}

refuse() {
  echo "run.sh: $1" >&2
  [ -z "${2:-}" ] || usage >&2
  exit 2
}

mode="" smb_conf=""
set_mode() {
  [ -z "$mode" ] || [ "$mode" = "$1" ] || refuse "--$mode and --$1 cannot be combined: choose one mode" usage
  mode=$1
}
while [ $# -gt 0 ]; do
  case "$1" in
    --system) set_mode system ;;
    --plain) set_mode plain ;;
    --smb-conf)
      [ $# -ge 2 ] || refuse "--smb-conf needs a file" usage
      smb_conf=$2
      shift
      ;;
    -h | --help) usage; exit 0 ;;
    *) refuse "unknown option $1" usage ;;
  esac
  shift
done
mode=${mode:-demo}
[ -z "$smb_conf" ] || [ "$mode" = system ] || refuse "--smb-conf goes with --system" usage
smb_conf=${smb_conf:-/etc/samba/smb.conf}

# What the mode needs, before anything slow.
if [ "$mode" != plain ] && [ "$(id -u)" != 0 ]; then
  what="the demo starts a private Samba server"
  [ "$mode" = demo ] || what="--system reads this machine's Samba server"
  echo "run.sh: $what and needs root (smbstatus lists sessions to root only)." >&2
  echo "        Run it as root (for example: sudo scripts/run.sh${given[*]:+ ${given[*]}}), or run" >&2
  echo "        scripts/run.sh --plain   for the program alone, which needs no root." >&2
  exit 1
fi
if [ "$mode" = system ] && [ ! -r "$smb_conf" ]; then
  echo "run.sh: no Samba configuration $smb_conf (--smb-conf FILE names another)" >&2
  exit 1
fi

# One run per checkout: the lock is held on the checkout's folder for as long as this script and
# what it started live.
exec 9<"$checkout"
if ! flock -n 9; then
  echo "run.sh: another scripts/run.sh is running in this checkout ($checkout); end it first (Ctrl+C in its terminal, or its Exit button)." >&2
  exit 1
fi

build=build/windows
source scripts/wine-env.sh "$build"
source scripts/live-view.sh
step_pid="" collector_pid="" clients_pid="" program_pid="" smbd_started="" run_folder="" first_wine_setup=""
demo_dir=$checkout/build/samba-demo
system_dir=$checkout/build/samba-system

# A slow step runs in a session of its own while this shell waits, so that Ctrl+C reaches this
# shell at once (a foreground command would hold its trap until it ends) and the step's whole
# process group can be ended.
step() {
  setsid "$@" &
  step_pid=$!
  local code=0
  wait "$step_pid" || code=$?
  step_pid=""
  return "$code"
}

end_process_group() {
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null || return 0
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

finish() {
  trap '' INT TERM
  trap - EXIT
  set +e
  [ -z "$step_pid" ] || end_process_group "$step_pid"
  local pid
  for pid in $program_pid $clients_pid $collector_pid; do kill -TERM "$pid" 2>/dev/null; done
  tallowfen_live_view_stop
  for pid in $program_pid $clients_pid $collector_pid; do wait "$pid" 2>/dev/null; done
  [ -z "$smbd_started" ] || scripts/samba-server.sh stop "$demo_dir"
  tallowfen_wine_stop
  # A prefix whose first set-up was cut short would pass for a made one next time.
  [ -z "$first_wine_setup" ] || rm -rf -- "$WINEPREFIX"
  [ -z "$run_folder" ] || rm -rf "$run_folder"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to 10 s for the collector's first snapshot; otherwise says the collector's reason.
wait_for_snapshot() {
  local snapshot=$1 log=$2
  for _ in $(seq 1 100); do
    [ -f "$snapshot" ] && return 0
    kill -0 "$collector_pid" 2>/dev/null || break
    sleep 0.1
  done
  local reason
  reason=$(grep -v '^tallowfen-collector: reading ' "$log" | tail -n 1)
  echo "run.sh: the collector wrote no snapshot of $smb_conf within 10 s:" >&2
  echo "        ${reason:-(it said nothing; see $log)}" >&2
  exit 1
}

step scripts/setup.sh
echo "Building Tallowfen (the first build takes several minutes)..."
step cmake --preset windows >/dev/null
step cmake --build --preset windows --target Tallowfen tfprobe tallowfen_resource_ids netapi32_samba
if [ "$mode" != plain ]; then
  step cmake --preset native >/dev/null
  step cmake --build --preset native --target tallowfen-collector
fi

program=$build/bin/Tallowfen.exe
program_overrides=$WINEDLLOVERRIDES
if [ "$mode" != plain ]; then
  if [ "$mode" = demo ]; then
    port=$(tallowfen_free_port 44545)
    scripts/samba-server.sh stop "$demo_dir"
    smbd_started=yes
    private=$(scripts/samba-server.sh start "$demo_dir" "$port")
    smb_conf=$private/smb.conf
    echo "A private Samba server runs on 127.0.0.1 port $port (configuration $smb_conf)."
  else
    private=$(scripts/samba-server.sh private "$system_dir")
  fi
  snapshot=$private/snapshot/snapshot
  collector_log=$private/collector.log
  rm -f "$snapshot"
  # The program runs as root here, so the snapshot needs no reader group.
  setsid build/native/bin/tallowfen-collector --smb-conf "$smb_conf" --snapshot "$snapshot" \
    --group root </dev/null >/dev/null 2>"$collector_log" &
  collector_pid=$!
  wait_for_snapshot "$snapshot" "$collector_log"
  # The adapter goes beside a copy of the program; TALLOWFEN_SNAPSHOT tells it where to read.
  mkdir -p "$build/samba-run"
  cp "$build/bin/Tallowfen.exe" "$build/samba/netapi32.dll" "$build/samba-run/"
  program=$build/samba-run/Tallowfen.exe
  program_overrides="$WINEDLLOVERRIDES;netapi32=n"
  export TALLOWFEN_SNAPSHOT=$snapshot
fi

if [ -z "${DISPLAY:-}" ] || [ "${TALLOWFEN_FORCE_XVFB:-0}" = 1 ]; then
  tallowfen_start_xvfb
fi
on_xvfb=${tallowfen_xvfb_pid:+yes}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing Wine for its first run in $WINEPREFIX (about a minute)..."
  first_wine_setup=yes
fi
# The display is there now; the set-up must not start another.
step env TALLOWFEN_FORCE_XVFB=0 bash -c 'source scripts/wine-env.sh "$1" && tallowfen_wine_start' - "$build"
first_wine_setup=""

source "$build/generated/resource_ids.sh" # TALLOWFEN_CAPTION, from res/resource.h
WINEDLLOVERRIDES=$program_overrides setsid wine "$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
shown=""
step wine "$build/bin/tfprobe.exe" wait-window "$TALLOWFEN_CAPTION" 30000 </dev/null >/dev/null 2>&1 && shown=yes
if [ "$mode" = demo ]; then
  # The clients begin once the window is there, so the newcomer sees the first one arrive.
  setsid /usr/bin/python3 samba/demo/demo_clients.py "$port" "$private" </dev/null &
  clients_pid=$!
fi
if [ -z "$shown" ]; then
  echo "run.sh: the window did not appear within 30 s" >&2
  exit 1
fi
if [ -n "$on_xvfb" ]; then
  run_folder=$(mktemp -d /tmp/tallowfen-run.XXXXXXXXXX)
  if tallowfen_live_view_start "$run_folder"; then
    cat <<VIEW
Tallowfen is running on a private display ($DISPLAY). To see and use it live:
  in a browser:   $tallowfen_live_view_url
  with VNC:       127.0.0.1:$tallowfen_vnc_port, password $tallowfen_vnc_password
  from another machine, through SSH first:
                  ssh -L $tallowfen_web_port:127.0.0.1:$tallowfen_web_port -L $tallowfen_vnc_port:127.0.0.1:$tallowfen_vnc_port $(id -un)@$(hostname -f 2>/dev/null || hostname)
                  then the same addresses there.
VIEW
  else
    echo "run.sh: the live view did not start (x11vnc, websockify: scripts/setup.sh); the screenshot follows" >&2
  fi
  mkdir -p "$build/screenshots"
  # let the first poll cycles fill the lists (and the demo's first client log on)
  if [ "$mode" = demo ]; then step sleep 6; else step sleep 2; fi
  import -window root "$build/screenshots/run.png"
  echo "Screenshot: $(realpath "$build/screenshots/run.png")"
else
  echo "Tallowfen is running on display $DISPLAY"
fi
if [ "$mode" != plain ]; then
  echo "The logs are in Wine's drive C: $WINEPREFIX/drive_c/Tallowfen_Session.log and Tallowfen_SharedFile.log"
  echo "The collector's messages: $collector_log"
fi
echo "Press Ctrl+C to stop (or end the program with its Exit button)."
wait "$program_pid" || true
