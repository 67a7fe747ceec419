#!/usr/bin/env bash
# A private Samba server on loopback for the demo and the tests: its own configuration, state
# directories and port under DIR, a share "demo" with a few files, and the demo user.
#   scripts/samba-server.sh start DIR [PORT]    prints the smbd process id when it answers
#   scripts/samba-server.sh stop DIR            ends that smbd (by its process id) and its children
# The shares' files are under DIR/share, or, when the demo user cannot reach DIR (a folder above
# it closed to others), under /var/tmp/tallowfen-samba-<number>; DIR/share-root names the one used.
# Needs root (smbd and the demo user's account). The demo user is a system account without a
# shell or home, created once: tallowfen-demo, password "tallowfen-demo" (loopback only).
set -euo pipefail

demo_user=tallowfen-demo
demo_password=tallowfen-demo

write_config() {
  local dir=$1 port=$2 shares=$3
  cat >"$dir/smb.conf" <<CONF
[global]
  server role = standalone server
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  server min protocol = SMB2_10
  lock directory = $dir/state/lock
  state directory = $dir/state/state
  cache directory = $dir/state/cache
  private dir = $dir/state/private
  pid directory = $dir/state/pid
  ncalrpc dir = $dir/state/ncalrpc
  log file = $dir/state/log.%m
  passdb backend = tdbsam:$dir/state/private/passdb.tdb
  map to guest = never
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  rpc_server:default = disabled

[demo]
  path = $shares/demo
  comment = Demo files
  read only = no

[archive]
  path = $shares/archive
  comment = Old reports (read only)
  read only = yes
CONF
}

make_files() {
  local shares=$1
  mkdir -p "$shares/demo/Berichte" "$shares/archive"
  printf 'Quarterly report\n' >"$shares/demo/report.txt"
  printf 'Plan for the week\n' >"$shares/demo/plan.txt"
  printf 'Notes\n' >"$shares/demo/Berichte/Übersicht Ω.txt"
  printf 'Last year\n' >"$shares/archive/2025.txt"
  chown -R "$demo_user" "$shares"
}

# smbd opens the files as the demo user, who must be able to pass every folder above them.
reachable_by_demo_user() {
  setpriv --reuid="$demo_user" --regid="$(id -g "$demo_user")" --clear-groups test -r "$1/demo/report.txt"
}

share_root() {
  local dir=$1 shares=$1/share
  make_files "$shares"
  if ! reachable_by_demo_user "$shares"; then
    shares=/var/tmp/tallowfen-samba-$(printf '%s' "$dir" | cksum | cut -d' ' -f1)
    rm -rf "$shares"
    mkdir -m 0755 -p "$shares"
    make_files "$shares"
  fi
  echo "$shares" >"$dir/share-root"
  echo "$shares"
}

start() {
  local dir port
  dir=$(realpath -m "${1:?directory}")
  port=${2:-44545}
  [ "$(id -u)" = 0 ] || { echo "samba-server.sh: needs root (smbd)" >&2; exit 1; }
  command -v smbd >/dev/null || { echo "samba-server.sh: smbd is not installed (scripts/setup.sh)" >&2; exit 1; }
  if [ -f "$dir/smbd.pid" ] && kill -0 "$(cat "$dir/smbd.pid")" 2>/dev/null; then
    echo "samba-server.sh: an smbd is already running for $dir" >&2
    exit 1
  fi
  id "$demo_user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$demo_user"
  mkdir -p "$dir"/state/{lock,state,cache,private,pid,ncalrpc}
  chmod 700 "$dir/state/private"
  local shares
  shares=$(share_root "$dir")
  write_config "$dir" "$port" "$shares"
  printf '%s\n%s\n' "$demo_password" "$demo_password" |
    smbpasswd -c "$dir/smb.conf" -s -a "$demo_user" >/dev/null
  # A session of its own: when smbd's parent ends, its signal to its process group misses smbd.
  setsid smbd -s "$dir/smb.conf" --foreground --no-process-group \
    </dev/null >"$dir/state/smbd.out" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/smbd.pid"
  for _ in $(seq 1 100); do
    if smbcontrol -s "$dir/smb.conf" smbd ping >/dev/null 2>&1; then
      echo "$pid"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "samba-server.sh: smbd did not start; see $dir/state/smbd.out" >&2
  stop "$dir"
  exit 1
}

stop() {
  local dir pid
  dir=$(realpath -m "${1:?directory}")
  if [ -f "$dir/share-root" ]; then
    case "$(cat "$dir/share-root")" in
      /var/tmp/tallowfen-samba-*) rm -rf "$(cat "$dir/share-root")" ;;
    esac
    rm -f "$dir/share-root"
  fi
  [ -f "$dir/smbd.pid" ] || return 0
  pid=$(cat "$dir/smbd.pid")
  rm -f "$dir/smbd.pid"
  # smbd was started by us in a session of its own, so its process group holds only it and the
  # children it forked for its clients.
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM -- "-$pid" 2>/dev/null || true
  sleep 0.2
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  *) echo "usage: $0 start DIR [PORT] | stop DIR" >&2; exit 2 ;;
esac
