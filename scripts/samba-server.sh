#!/usr/bin/env bash
# A private Samba server on loopback for the demo and the tests: a share "demo" with a few files,
# a read-only share "archive", and the demo user with a password made anew for each start.
#   scripts/samba-server.sh start DIR [PORT]   prints the server's private folder when it answers
#   scripts/samba-server.sh stop DIR           ends that server's smbd processes, deletes its share
#   scripts/samba-server.sh private DIR        prints (and makes) the private folder named by DIR
#
# DIR only names the server (one per DIR); nothing is read from it or written into it, since it is
# usually in a build tree whose owner need not be root. What root's smbd and collector read lives in
# the private folder /run/tallowfen-samba/<hash of DIR> (root, mode 0711): smb.conf, Samba's state,
# smbd.pid, the demo user's password (file "password"), the share's location (file "share-root")
# and room for a snapshot ("snapshot/"). The share's files are in a fresh folder made by mktemp
# under /tmp, short enough to read as a path; only they belong to the demo user.
# Needs root (smbd and the demo user's account). The demo user is a system account without a
# shell or home, created once: tallowfen-demo.
set -euo pipefail
# Root runs only the system's own tools, whatever the caller's PATH holds.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin

demo_user=tallowfen-demo
private_root=/run/tallowfen-samba
share_template=/tmp/tallowfen-demo.XXXXXXXXXX
smbd=/usr/sbin/smbd

fail() {
  echo "samba-server.sh: $*" >&2
  exit 1
}

# A folder that only root can change or list: a real folder (not a link), owned by root, mode
# 0711. Others may pass through it: smbd's children run as the client's user while they look at
# Samba's lock directory in it, and one that cannot read there takes the other processes' opens
# of a file for stale and drops them. (0700 is what earlier starts made; it becomes 0711.)
check_root_only_folder() {
  local folder=$1 mode
  [ -d "$folder" ] && [ ! -L "$folder" ] || fail "$folder is not a folder"
  mode=$(stat -c '%u %a' "$folder")
  [ "$mode" = "0 711" ] || [ "$mode" = "0 700" ] ||
    fail "$folder is not root's own folder (owner and mode $(stat -c '%U %a' "$folder")); remove it and start again"
  chmod 0711 "$folder"
}

private_folder() {
  local dir hash
  dir=$(realpath -m "${1:?directory}")
  hash=$(printf '%s' "$dir" | sha256sum | cut -c1-16)
  echo "$private_root/$hash"
}

make_private_folder() {
  local private=$1
  [ -e "$private_root" ] || mkdir -m 0711 "$private_root"
  check_root_only_folder "$private_root"
  [ -e "$private" ] || mkdir -m 0711 "$private"
  check_root_only_folder "$private"
}

write_config() {
  local private=$1 port=$2 shares=$3 state=$1/state
  cat >"$private/smb.conf" <<CONF
[global]
  server role = standalone server
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  server min protocol = SMB2_10
  lock directory = $state/lock
  state directory = $state/state
  cache directory = $state/cache
  private dir = $state/private
  pid directory = $state/pid
  ncalrpc dir = $state/ncalrpc
  log file = $state/log.%m
  passdb backend = tdbsam:$state/private/passdb.tdb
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

# The files are written while the fresh folder is root's alone (mktemp makes it 0700), so no
# other user can place anything there; it opens for reading once they are handed over.
make_share_root() {
  local shares
  shares=$(mktemp -d "$share_template")
  mkdir -p "$shares/demo/Berichte" "$shares/archive"
  printf 'Quarterly report\n' >"$shares/demo/report.txt"
  printf 'Plan for the week\n' >"$shares/demo/plan.txt"
  printf 'Notes\n' >"$shares/demo/Berichte/Übersicht Ω.txt"
  printf 'Last year\n' >"$shares/archive/2025.txt"
  chown -R "$demo_user:" "$shares/demo" "$shares/archive"
  chmod 0755 "$shares"
  echo "$shares"
}

# Deletes the share folder recorded in the private folder, and only if it still is what
# make_share_root made: a real folder of root's under /tmp with mktemp's kind of name.
remove_share_root() {
  local private=$1 shares
  [ -f "$private/share-root" ] || return 0
  shares=$(cat "$private/share-root")
  rm -f "$private/share-root"
  [[ $shares =~ ^/tmp/tallowfen-demo\.[A-Za-z0-9]{10}$ ]] || { echo "samba-server.sh: not deleting $shares (not a share folder of this script)" >&2; return 0; }
  [ -e "$shares" ] || return 0
  if [ -d "$shares" ] && [ ! -L "$shares" ] && [ "$(stat -c %u "$shares")" = 0 ]; then
    rm -rf --one-file-system -- "$shares"
  else
    echo "samba-server.sh: not deleting $shares (no longer a folder of root's)" >&2
  fi
}

# True when PID is an smbd started with this private folder's configuration.
is_our_smbd() {
  local pid=$1 conf=$2 args i
  [[ $pid =~ ^[1-9][0-9]{0,9}$ ]] || return 1
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$smbd" ] || return 1
  mapfile -d '' args <"/proc/$pid/cmdline" 2>/dev/null || return 1
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    [ "${args[i]}" = -s ] && [ "${args[i + 1]}" = "$conf" ] && return 0
  done
  return 1
}

# Every smbd process of this configuration: the one started and those it forked for clients.
our_smbd_processes() {
  local conf=$1 entry
  for entry in /proc/[0-9]*; do
    if is_our_smbd "${entry#/proc/}" "$conf"; then echo "${entry#/proc/}"; fi
  done
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

running_smbd() {
  local private=$1 pid
  [ -f "$private/smbd.pid" ] || return 1
  pid=$(cat "$private/smbd.pid")
  is_our_smbd "$pid" "$private/smb.conf" && echo "$pid"
}

stop_smbd() {
  local private=$1 conf=$1/smb.conf pid pids
  if pid=$(running_smbd "$private"); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      is_our_smbd "$pid" "$conf" || break
      sleep 0.1
    done
  fi
  rm -f "$private/smbd.pid"
  # What is left of this configuration's smbd (children serving clients, a parent that did not
  # end), each checked again before it is signalled.
  pids=$(our_smbd_processes "$conf")
  [ -n "$pids" ] || return 0
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 1 20); do
    pids=$(our_smbd_processes "$conf")
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  for pid in $pids; do is_our_smbd "$pid" "$conf" && kill -KILL "$pid" 2>/dev/null; done
  return 0
}

start() {
  local private port password pid shares
  private=$(private_folder "$1")
  port=${2:-44545}
  [ "$(id -u)" = 0 ] || fail "needs root (smbd)"
  [ -x "$smbd" ] || fail "smbd is not installed (scripts/setup.sh)"
  make_private_folder "$private"
  running_smbd "$private" >/dev/null && fail "an smbd is already running for $1"
  # Another server on the port would answer this one's clients, and with another password.
  port_in_use "$port" && fail "port $port on 127.0.0.1 is already in use"
  id "$demo_user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$demo_user"
  remove_share_root "$private"
  rm -rf "$private/state" "$private/snapshot"
  mkdir -p "$private"/state/{lock,state,cache,private,pid,ncalrpc}
  chmod 700 "$private/state/private"
  shares=$(make_share_root)
  echo "$shares" >"$private/share-root"
  write_config "$private" "$port" "$shares"
  password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
  (umask 077 && printf '%s\n' "$password" >"$private/password")
  printf '%s\n%s\n' "$password" "$password" |
    smbpasswd -c "$private/smb.conf" -s -a "$demo_user" >/dev/null
  # A session of its own: when smbd's parent ends, its signal to its process group misses smbd.
  setsid "$smbd" -s "$private/smb.conf" --foreground --no-process-group \
    </dev/null >"$private/state/smbd.out" 2>&1 &
  pid=$!
  echo "$pid" >"$private/smbd.pid"
  for _ in $(seq 1 100); do
    if smbcontrol -s "$private/smb.conf" smbd ping >/dev/null 2>&1; then
      echo "$private"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "samba-server.sh: smbd did not start; see $private/state/smbd.out" >&2
  stop_smbd "$private"
  remove_share_root "$private"
  exit 1
}

stop() {
  local private
  private=$(private_folder "$1")
  [ -e "$private" ] || return 0
  [ "$(id -u)" = 0 ] || fail "needs root (smbd)"
  check_root_only_folder "$private"
  stop_smbd "$private"
  remove_share_root "$private"
}

private() {
  local private
  private=$(private_folder "$1")
  [ "$(id -u)" = 0 ] || fail "needs root"
  make_private_folder "$private"
  echo "$private"
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  private) shift; private "$@" ;;
  *) echo "usage: $0 start DIR [PORT] | stop DIR | private DIR" >&2; exit 2 ;;
esac
