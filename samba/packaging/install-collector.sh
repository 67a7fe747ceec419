#!/usr/bin/env bash
# Installs the collector on a Linux Samba server, as root, from a native build:
#   samba/packaging/install-collector.sh [--smb-conf FILE] [--collector PATH]
#   samba/packaging/install-collector.sh --uninstall
# Puts tallowfen-collector in /usr/local/sbin, creates the group "tallowfen" (whose members may
# read the snapshot /run/tallowfen/snapshot) and the group "tallowfen-admin" (whose members may
# also ask for a Disconnect), and installs, enables and starts the systemd unit
# tallowfen-collector.service. Without systemd it says how to start the collector instead.
set -euo pipefail
cd "$(dirname "$0")/../.."

binary=/usr/local/sbin/tallowfen-collector
unit=/etc/systemd/system/tallowfen-collector.service
collector=build/native/bin/tallowfen-collector
smb_conf=/etc/samba/smb.conf
uninstall=""
while [ $# -gt 0 ]; do
  case "$1" in
    --smb-conf) smb_conf=${2:?--smb-conf needs a file}; shift ;;
    --collector) collector=${2:?--collector needs a path}; shift ;;
    --uninstall) uninstall=yes ;;
    *) echo "usage: $0 [--smb-conf FILE] [--collector PATH] | --uninstall" >&2; exit 2 ;;
  esac
  shift
done
[ "$(id -u)" = 0 ] || { echo "install-collector.sh: run it as root" >&2; exit 1; }
have_systemd() { [ -d /run/systemd/system ]; }

if [ -n "$uninstall" ]; then
  if have_systemd && [ -f "$unit" ]; then
    systemctl disable --now tallowfen-collector.service || true
  fi
  rm -f "$unit" "$binary"
  have_systemd && systemctl daemon-reload
  echo "Removed the collector (the groups tallowfen and tallowfen-admin and /run/tallowfen are left as they are)."
  exit 0
fi

if [ ! -x "$collector" ]; then
  echo "Building the collector (native preset)..."
  scripts/setup.sh
  cmake --preset native >/dev/null
  cmake --build --preset native --target tallowfen-collector
fi
# The path goes into the unit's command line: an absolute path of plain characters only.
if [[ ! "$smb_conf" =~ ^/[A-Za-z0-9._/+-]+$ ]]; then
  echo "install-collector.sh: --smb-conf needs an absolute path of letters, digits and ._/+-" >&2
  exit 2
fi

# smbstatus writes in the configuration's lock directory, the one folder of Samba's that the
# unit leaves writable.
lock_dir=$(/usr/bin/testparm -s --parameter-name="lock directory" "$smb_conf" 2>/dev/null || true)
if [[ ! "$lock_dir" =~ ^/[A-Za-z0-9._/+-]+$ ]]; then
  echo "install-collector.sh: no usable lock directory in $smb_conf (testparm said \"$lock_dir\")" >&2
  exit 1
fi

getent group tallowfen >/dev/null || groupadd --system tallowfen
getent group tallowfen-admin >/dev/null || groupadd --system tallowfen-admin
install -m 0755 "$collector" "$binary"
sed -e "s#--smb-conf /etc/samba/smb.conf#--smb-conf $smb_conf#" \
    -e "s#^ReadWritePaths=/run/tallowfen /run/samba\$#ReadWritePaths=/run/tallowfen $lock_dir#" \
    samba/packaging/tallowfen-collector.service >"$unit.new"
chmod 0644 "$unit.new"
mv "$unit.new" "$unit"
echo "Installed $binary and $unit (configuration $smb_conf)."
if have_systemd; then
  systemctl daemon-reload
  systemctl enable --now tallowfen-collector.service
  echo "Started: systemctl status tallowfen-collector"
else
  echo "No systemd here: start it with  $binary --smb-conf $smb_conf &"
fi
echo "A user who runs Tallowfen joins the readers with:  usermod -aG tallowfen USER  (then logs in again)."
echo "An operator, who may also end a client's connection, joins both:  usermod -aG tallowfen,tallowfen-admin USER"
