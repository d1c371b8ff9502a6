#!/usr/bin/env bash
# Every way the start can fail is one line naming what failed, and status 1: out of memory
# at any point of the start (address space limited around the start-up footprint), a
# --version or --help that cannot be written, a server that dies while the program connects.
# Run under with-xvfb.sh:   start_failures.sh PROGRAM
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# (A closed stdout is given /dev/null at the start, which must not make the write succeed.)
for arg in --version --help; do
  for out in /dev/full closed; do
    status=0
    if [ "$out" = closed ]; then
      "$program" "$arg" >&- 2>"$E2E_OUT/full.err" || status=$?
    else
      "$program" "$arg" >"$out" 2>"$E2E_OUT/full.err" || status=$?
    fi
    lines=$(wc -l <"$E2E_OUT/full.err")
    [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && grep -q "cannot write $arg: " "$E2E_OUT/full.err" &&
      e2e_pass "$arg, stdout $out: status 1, $(cat "$E2E_OUT/full.err")" ||
      e2e_fail "$arg, stdout $out: expected status 1 and one line, got $status: $(cat "$E2E_OUT/full.err")"
  done
done

# The start-up footprint (peak virtual size) of a normal run, then runs limited to a range
# of address space up to it: each either shows its window (closed at once) or fails in one
# known line with status 1; never an abort, a crash or a line about a window that never loaded.
e2e_start footprint "$program"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  peak_kb=$(awk '/^VmPeak:/ { print $2 }' "/proc/$pid/status")
  e2e_close_window "$window"
  e2e_wait_exit "$pid" 5 >/dev/null
else
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/footprint.err")"
  kill -KILL "$pid" 2>/dev/null
  e2e_finish
fi
echo "     start-up footprint: $peak_kb kB of address space"
known='^orvanta: (out of memory( while (connecting to the display|opening the window|running)| \(.+\))|cannot open a window: .+)$'
bad=0
tried=0
for percent in $(seq 88 1 115); do
  limit=$((peak_kb * percent / 100))
  name="limit-$percent"
  ( ulimit -v "$limit" && exec "$program" ) >"$E2E_OUT/$name.out" 2>"$E2E_OUT/$name.err" &
  pid=$!
  status=
  for _ in $(seq 100); do
    _e2e_running "$pid" || break
    if id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      e2e_close_window "$id"
      break
    fi
    sleep 0.05
  done
  status=0
  e2e_wait_exit "$pid" 5 2>/dev/null || status=$?
  tried=$((tried + 1))
  lines=$(wc -l <"$E2E_OUT/$name.err")
  if [ "$status" -eq 0 ] && [ "$lines" -eq 0 ]; then continue; fi
  # Below what the dynamic loader needs, nothing of the program runs at all.
  if [ "$status" -eq 127 ] && grep -q 'error while loading shared libraries' "$E2E_OUT/$name.err"; then
    tried=$((tried - 1))
    continue
  fi
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && grep -Eq "$known" "$E2E_OUT/$name.err"; then
    continue
  fi
  bad=$((bad + 1))
  e2e_fail "limited to $limit kB ($percent %): status $status and: $(tr '\n' '|' <"$E2E_OUT/$name.err")"
done
[ "$bad" -eq 0 ] && e2e_pass "$tried runs with the address space limited: each started or failed in one known line"

# The server killed at points of the program's start: at most our one line, never Xlib's own.
xlib=0
for delay in 0 0.002 0.005 0.01 0.02 0.04 0.08; do
  Xvfb -displayfd 3 -nolisten tcp 3>"$E2E_OUT/fd" >/dev/null 2>&1 &
  server=$!
  display=
  for _ in $(seq 100); do read -r display <"$E2E_OUT/fd" 2>/dev/null && [ -n "$display" ] && break; sleep 0.05; done
  DISPLAY=":$display" "$program" >/dev/null 2>"$E2E_OUT/killed.err" &
  pid=$!
  sleep "$delay"
  kill -KILL "$server"
  wait "$server" 2>/dev/null
  e2e_wait_exit "$pid" 5 >/dev/null 2>&1
  if grep -q 'XIO' "$E2E_OUT/killed.err" || [ "$(wc -l <"$E2E_OUT/killed.err")" -gt 1 ]; then
    xlib=$((xlib + 1))
    e2e_fail "server killed ${delay} s into the start: $(tr '\n' '|' <"$E2E_OUT/killed.err")"
  fi
done
[ "$xlib" -eq 0 ] && e2e_pass "a server killed during the start never gives Xlib's own lines"
e2e_finish
