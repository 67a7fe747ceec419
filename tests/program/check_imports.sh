#!/usr/bin/env bash
# The shipped program is a 64-bit GUI executable that needs nothing beside it: every DLL it
# imports is a system DLL.
set -euo pipefail
exe=${1:?Tallowfen.exe}
objdump=${2:-x86_64-w64-mingw32-objdump}
headers=$("$objdump" -p "$exe")
grep -q 'Magic[[:space:]]*020b' <<<"$headers" || { echo "not PE32+"; exit 1; }
grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || { echo "not a GUI program"; exit 1; }
allowed=" advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll shell32.dll user32.dll winmm.dll "
status=0
while read -r dll; do
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if [[ "$allowed" != *" $lower "* ]]; then
    echo "imports a DLL that is not a system DLL: $dll"
    status=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
exit $status
