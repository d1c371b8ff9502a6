#!/usr/bin/env bash
# Starts that the X server or the descriptor limit refuse: one line giving the reason, status
# 1, never libxcb's own words on a line of their own; and every start that succeeds, however
# few descriptors it has (no room for the stop signals' pipe or the deadline's timer), still
# ends on SIGTERM and SIGINT with status 0. Run under with-xvfb.sh:
#
#   connect_failures.sh PROGRAM
#
# On Wayland (with-xvfb.sh -- wayland.sh script connect_failures.sh ...) a WAYLAND_DISPLAY
# naming no socket takes the place of the server's client slots, and the limits go on to
# where a window starts.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# one_line NAME STATUS REGEX: the run's stderr is one line matching REGEX, and status STATUS.
one_line() {
  local file="$E2E_OUT/$1.err"
  [ "$(wc -l <"$file")" -eq 1 ] && grep -Eq -- "$3" "$file" && [ "$2" -eq 1 ]
}

wayland=${E2E_WESTON_OUTPUT:+yes}
limits=(3 4 5 6 7 8 10)
refusal='^orvanta: cannot open a window: .*\(Too many open files\)$'
if [ -n "$wayland" ]; then
  limits+=(12 16 20 24 32)
  refusal='^orvanta: cannot open a window: cannot connect to the Wayland display orvanta-test: .*Too many open files\)?$'
  env -u DISPLAY WAYLAND_DISPLAY=no-such-socket "$program" 2>"$E2E_OUT/no-socket.err"
  status=$?
  if one_line no-socket "$status" '^orvanta: cannot open a window: cannot connect to the Wayland display no-such-socket: No such file or directory$'; then
    e2e_pass "WAYLAND_DISPLAY naming no socket: $(cat "$E2E_OUT/no-socket.err")"
  else
    e2e_fail "WAYLAND_DISPLAY naming no socket: expected one line with the reason and status 1, got $status: $(tr '\n' '|' <"$E2E_OUT/no-socket.err")"
  fi
fi
# The window PID shows, if any.
shown() {
  if [ -n "$wayland" ]; then _e2e_client_area >/dev/null && echo "$E2E_WESTON_OUTPUT"; else
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1; fi
}

# The server's clients all taken: 300 connections held by one process, on a server that
# takes 256.
[ -n "$wayland" ] || python3 - "$program" "$E2E_OUT/clients.err" <<'PY'
import os, socket, subprocess, sys, time
path = "/tmp/.X11-unix/X" + os.environ["DISPLAY"].lstrip(":").split(".")[0]
held = []
for _ in range(300):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    held.append(s)
time.sleep(1)  # until the server has taken them all in
with open(sys.argv[2], "w") as err:
    status = subprocess.run([sys.argv[1]], stderr=err, timeout=20).returncode
with open(sys.argv[2] + ".status", "w") as f:
    f.write(str(status))
PY
status=$(cat "$E2E_OUT/clients.err.status" 2>/dev/null || echo none)
if [ -n "$wayland" ]; then :
elif one_line clients "${status:-0}" '^orvanta: cannot open a window: cannot connect to display ".+" \(Maximum number of clients reached\)$'; then
  e2e_pass "no client slot left: $(cat "$E2E_OUT/clients.err")"
else
  e2e_fail "no client slot left: expected one line with the reason and status 1, got $status: $(tr '\n' '|' <"$E2E_OUT/clients.err")"
fi

# Descriptor limits from what the loader needs up: each either starts and stops on a signal
# with status 0, or is refused in one line naming the shortage. More descriptors never turn a
# start that works into a refusal. (--defaults: the saved window, which needs a descriptor more
# to be written, is no part of what is counted here.)
refused=0 started=0 lowest_started=
for limit in "${limits[@]}"; do
  for sig in TERM INT; do
    name="limit-$limit-$sig"
    ( ulimit -n "$limit" && exec env --default-signal=INT "${E2E_RUN[@]}" "$program" --defaults ) >/dev/null 2>"$E2E_OUT/$name.err" &
    pid=$!
    window=
    for _ in $(seq 100); do
      _e2e_running "$pid" || break
      window=$(shown "$pid")
      [ -n "$window" ] && break
      sleep 0.05
    done
    if [ -n "$window" ]; then
      sleep 0.2
      kill -"$sig" "$pid"
      status=0
      e2e_wait_exit "$pid" 5 2>/dev/null || status=$?
      if [ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/$name.err" ]; then
        e2e_pass "ulimit -n $limit: started, SIG$sig ends it with status 0"
      else
        e2e_fail "ulimit -n $limit: started, SIG$sig gave status $status: $(tr '\n' '|' <"$E2E_OUT/$name.err")"
      fi
      started=$((started + 1))
      lowest_started=${lowest_started:-$limit}
      # (weston's output may show the window a frame longer)
      for _ in $(seq 50); do [ -z "$(shown "$pid")" ] && break; sleep 0.05; done
      continue
    fi
    status=0
    e2e_wait_exit "$pid" 5 2>/dev/null || status=$?
    # Below what the dynamic loader needs, nothing of the program runs at all.
    [ "$status" -eq 127 ] && grep -q 'error while loading shared libraries' "$E2E_OUT/$name.err" &&
      continue
    if [ -n "$lowest_started" ]; then
      e2e_fail "ulimit -n $limit: refused where ulimit -n $lowest_started started: $(tr '\n' '|' <"$E2E_OUT/$name.err")"
    elif one_line "$name" "$status" "$refusal"; then
      refused=$((refused + 1))
      [ "$sig" = TERM ] && e2e_pass "ulimit -n $limit: refused: $(cat "$E2E_OUT/$name.err")"
    else
      e2e_fail "ulimit -n $limit: expected a window or one line naming the shortage, got $status: $(tr '\n' '|' <"$E2E_OUT/$name.err")"
    fi
  done
done
[ "$refused" -gt 0 ] || e2e_fail "no descriptor limit was refused: the reason went unchecked"
[ "$started" -gt 0 ] || e2e_fail "no descriptor limit started a window: the signals went unchecked"
e2e_finish
