# Sourced by the run command: a live view of its private X display for a user who has none, as a
# VNC server (x11vnc) and a browser page (noVNC through websockify), both on loopback only. Any
# local user can reach loopback, so both ask for a password made for this run.
#   tallowfen_live_view_start FOLDER     (FOLDER: a folder of the caller's own, for the password file)
#   tallowfen_live_view_stop
# The view's display is $DISPLAY. After a start: tallowfen_vnc_port, tallowfen_web_port,
# tallowfen_vnc_password and tallowfen_live_view_url.
tallowfen_vnc_pid="" tallowfen_web_pid=""
tallowfen_vnc_port="" tallowfen_web_port="" tallowfen_vnc_password="" tallowfen_live_view_url=""

tallowfen_port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

tallowfen_free_port() {
  local port=$1
  while tallowfen_port_answers "$port"; do port=$((port + 1)); done
  echo "$port"
}

# Waits up to 5 s for PORT to answer, while process PID lives.
tallowfen_wait_port() {
  local port=$1 pid=$2
  for _ in $(seq 1 50); do
    tallowfen_port_answers "$port" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

tallowfen_live_view_start() {
  local folder=${1:?folder}
  # VNC passwords are 8 characters at most; 256 random bytes hold far more than 8 of these.
  local raw
  raw=$(head -c 256 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
  tallowfen_vnc_password=${raw:0:8}
  x11vnc -storepasswd "$tallowfen_vnc_password" "$folder/vnc-password" >/dev/null 2>&1 || return 1
  tallowfen_vnc_port=$(tallowfen_free_port 5900)
  # Each in a session of its own, so that their whole process group can be ended.
  setsid x11vnc -display "$DISPLAY" -localhost -rfbport "$tallowfen_vnc_port" \
    -rfbauth "$folder/vnc-password" -forever -shared -quiet </dev/null >"$folder/x11vnc.log" 2>&1 &
  tallowfen_vnc_pid=$!
  tallowfen_wait_port "$tallowfen_vnc_port" "$tallowfen_vnc_pid" || return 1
  tallowfen_web_port=$(tallowfen_free_port 6080)
  setsid websockify --web /usr/share/novnc "127.0.0.1:$tallowfen_web_port" "127.0.0.1:$tallowfen_vnc_port" \
    </dev/null >"$folder/websockify.log" 2>&1 &
  tallowfen_web_pid=$!
  tallowfen_wait_port "$tallowfen_web_port" "$tallowfen_web_pid" || return 1
  # The part after # stays in the browser; the page reads its settings from there too.
  tallowfen_live_view_url="http://127.0.0.1:$tallowfen_web_port/vnc.html#autoconnect=1&resize=scale&password=$tallowfen_vnc_password"
}

# x11vnc with a viewer connected can take many seconds to act on TERM: what is left after 2 s
# is killed, so that stopping never waits on it.
tallowfen_live_view_stop() {
  local pid alive
  for pid in $tallowfen_web_pid $tallowfen_vnc_pid; do
    kill -TERM -- "-$pid" 2>/dev/null
  done
  for _ in $(seq 1 20); do
    alive=""
    for pid in $tallowfen_web_pid $tallowfen_vnc_pid; do
      kill -0 "$pid" 2>/dev/null && alive=yes
    done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for pid in $tallowfen_web_pid $tallowfen_vnc_pid; do
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  tallowfen_vnc_pid="" tallowfen_web_pid=""
  return 0
}
