#!/usr/bin/env bash
# A Wayland compositor that stops reading for a while (SIGSTOP, as a debugger or a GPU reset
# holds it): the running clock commits no picture the compositor has not asked for with a
# frame callback (nothing piles up in the connection, which would fill and end the program),
# and once the compositor goes on, so do the pictures. The requests are read from
# libwayland's log (WAYLAND_DEBUG). Run on weston:
#
#   with-xvfb.sh -- wayland.sh script compositor_stopped.sh ORVANTA
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"
weston=${E2E_WESTON_PID:?run through wayland.sh script}

e2e_start clock env WAYLAND_DEBUG=client "$program"
pid=$E2E_PID
log=$E2E_OUT/clock.err
if ! e2e_wait_for_window Orvanta 10 >/dev/null; then
  e2e_fail "no window; stderr: $(tail -5 "$log")"
  kill -KILL "$pid" 2>/dev/null
  e2e_finish
fi
# The window's surface is the first one made.
surface=$(sed -n 's/.*create_surface(new id wl_surface@\([0-9]*\)).*/\1/p' "$log" | head -n 1)
commits() { grep -c -- "-> wl_surface@$surface\.commit()" "$log"; }
sleep 1.5

kill -STOP "$weston"
before=$(commits)
sleep 4
during=$(($(commits) - before))
# One picture may wait for the frame callback that the stop holds back; a clock committing
# every second would have sent four.
if [ "$during" -le 1 ]; then
  e2e_pass "weston stopped for 4 s: $during commit(s) sent meanwhile"
else
  e2e_fail "weston stopped for 4 s: $during commits sent that it never asked for"
fi
kill -CONT "$weston"
before=$(commits)
deadline=$(_e2e_deadline_ms 10)
until [ "$(($(commits) - before))" -ge 2 ] || [ "$(_e2e_now_ms)" -ge "$deadline" ]; do sleep 0.1; done
after=$(($(commits) - before))
[ "$after" -ge 2 ] && e2e_pass "weston continued: the pictures go on" ||
  e2e_fail "weston continued: $after commit(s) in 10 s"
e2e_signal_ends "$pid" TERM 0 "weston stopped and continued"
e2e_finish
