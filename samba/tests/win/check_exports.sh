#!/usr/bin/env bash
# The adapter replaces netapi32.dll for the program: it must export every function the program
# imports from it, or Wine refuses to start the program.
set -euo pipefail
exe=${1:?Tallowfen.exe}
dll=${2:?netapi32.dll}
objdump=${3:-x86_64-w64-mingw32-objdump}
imports=$("$objdump" -p "$exe" | awk '
  /DLL Name:/ { inside = (tolower($3) == "netapi32.dll"); next }
  inside && /^[[:space:]]*$/ { inside = 0 }
  inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }')
exports=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /\]/ { print $NF }')
[ -n "$imports" ] || { echo "$exe imports nothing from netapi32.dll"; exit 1; }
status=0
for name in $imports; do
  grep -qx "$name" <<<"$exports" || { echo "the adapter does not export $name"; status=1; }
done
echo "imported from netapi32.dll:" $imports
exit $status
