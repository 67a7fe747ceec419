# Sourced by the test and run commands: a private Wine prefix in the build tree and, when no
# display is given, one Xvfb display for the whole run.
#   source scripts/wine-env.sh <build-dir>      then   tallowfen_wine_stop   at the end
tallowfen_build_dir=$(realpath -m "${1:?build directory}")
export WINEPREFIX="$tallowfen_build_dir/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
tallowfen_xvfb_pid=""
tallowfen_xauth_dir=""

# The private display takes only clients that hold its cookie: its socket is open to every local
# user, and the program on it may run as root.
tallowfen_make_cookie() {
  local n=$1
  tallowfen_xauth_dir=$(mktemp -d /tmp/tallowfen-xauth.XXXXXXXXXX) || return 1
  export XAUTHORITY="$tallowfen_xauth_dir/cookie"
  xauth -q -f "$XAUTHORITY" add ":$n" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" \
    </dev/null >/dev/null 2>&1
}

# A desktop session loads a resource database into its display (Xsession runs xrdb); a bare Xvfb
# holds none, and then libX11 looks for ~/.Xdefaults anew each time Wine selects a font into a
# device context, hundreds of times a second while a window draws. The private display gets the
# one entry Debian's X session always loads, and keeps it (-noreset): a server that resets when
# its last client leaves would forget it.
tallowfen_load_resources() {
  local _
  for _ in $(seq 1 20); do
    printf '*customization:\t-color\n' | xrdb -nocpp -load >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "could not load the display's resources" >&2
  return 1
}

tallowfen_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    tallowfen_remove_cookie
    tallowfen_make_cookie "$n" || return 1
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$XAUTHORITY" >/dev/null 2>&1 &
    tallowfen_xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; tallowfen_load_resources || true; return 0; }
      kill -0 "$tallowfen_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

tallowfen_wine_start() {
  if [ -z "${DISPLAY:-}" ] || [ "${TALLOWFEN_FORCE_XVFB:-0}" = 1 ]; then
    tallowfen_start_xvfb || return 1
  fi
  mkdir -p "$WINEPREFIX"
  # The first Wine process of a prefix passes its standard streams to Wine's services;
  # keep them off any pipe a test runner waits on.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Booting a prefix starts what is registered to run at system start; a Tallowfen registered
  # by an earlier run would then be running before anyone starts one.
  if [ -f "$WINEPREFIX/system.reg" ]; then
    wine reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v Tallowfen /f </dev/null >/dev/null 2>&1 || true
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i </dev/null >/dev/null 2>&1 || true
    # In the server session that created the prefix, Wine's task-scheduler service never gets
    # past "start pending"; a new server session starts it normally.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
  fi
  wine wineboot </dev/null >/dev/null 2>&1 || true
  # A crash must not start the debugger (it would wait for ever); no sound device noise.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d "" /f </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1 || true
  return 0
}

# Holds the Wine desktop open from now until the prefix's server is stopped, so that no test
# starts the desktop process itself (it would keep the test's output pipe open after the test).
tallowfen_hold_desktop() {
  local keeper=${1:?desktop_keeper.exe}
  wine "$keeper" </dev/null >/dev/null 2>&1 &
  local pid
  for _ in $(seq 1 100); do
    for pid in $(pgrep -f 'explorer.exe /desktop'); do
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return 0
    done
    sleep 0.1
  done
  echo "the Wine desktop did not start" >&2
  return 0
}

tallowfen_wine_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  if [ -n "$tallowfen_xvfb_pid" ]; then
    kill "$tallowfen_xvfb_pid" 2>/dev/null || true
    wait "$tallowfen_xvfb_pid" 2>/dev/null || true
    tallowfen_xvfb_pid=""
  fi
  tallowfen_remove_cookie
}

tallowfen_remove_cookie() {
  if [ -n "$tallowfen_xauth_dir" ]; then
    rm -rf -- "$tallowfen_xauth_dir"
    tallowfen_xauth_dir=""
  fi
}
