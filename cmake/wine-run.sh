#!/usr/bin/env bash
# Runs a Windows test program under Wine for CTest and for test discovery.
# Now and then Wine fails to bring a process up at all: it ends with a failure code at once,
# before the program has printed a single byte (every test program prints a banner first).
# Such a start is tried again, twice at most; a program that printed anything is never retried,
# whatever its exit code. The output goes to files (so it can be looked at) and is followed
# onto the real streams while the program runs, so a test stopped for taking too long still
# shows how far it got.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for attempt in 1 2 3; do
  out="$dir/out.$attempt" err="$dir/err.$attempt"
  : >"$out"
  : >"$err"
  wine "$@" >"$out" 2>"$err" </dev/null &
  program=$!
  tail -c +1 -s 0.05 --pid="$program" -f "$out" &
  follow_out=$!
  tail -c +1 -s 0.05 --pid="$program" -f "$err" >&2 &
  follow_err=$!
  wait "$program"
  status=$?
  wait "$follow_out" "$follow_err"
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine-run: Wine ended $1 with code $status before it printed anything (start $attempt); starting it again" >&2
done
exit "$status"
