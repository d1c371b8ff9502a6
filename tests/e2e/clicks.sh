#!/usr/bin/env bash
# Real clicks on the clock: a left click reaches the container as Click, a double click as
# Click then DblClick, a triple click as Click, DblClick and a new Click, and with Enabled
# False nothing at all. Run under with-xvfb.sh:
#
#   with-xvfb.sh -- clicks.sh CLICK_PROBE
set -uo pipefail

probe=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# Clicks at (100, 20) of the window, inside LCD1 (8..256 x 8..40).
click_once() { xdotool mousemove --window "$1" 100 20 click 1; }
click_twice() { xdotool mousemove --window "$1" 100 20 click --repeat 2 --delay 60 1; }
click_thrice() { xdotool mousemove --window "$1" 100 20 click --repeat 3 --delay 60 1; }

run() {  # run NAME ARGS... -> the events printed after "loaded", one per line
  local name=$1 window status
  shift
  e2e_start "$name" "$probe" "$@"
  local pid=$E2E_PID
  window=$(e2e_wait_for_window Clicks 10) || { e2e_fail "$name: no window"; return; }
  e2e_wait_for_line "$E2E_OUT/$name.out" '^loaded$' 5 || return
  click_once "$window"
  sleep 0.7  # past the double-click time, so the next press starts afresh
  click_twice "$window"
  sleep 0.7
  click_thrice "$window"
  sleep 0.7
  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 2 || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$name: exit status $status"
}

run enabled
events=$(grep -v '^loaded$' "$E2E_OUT/enabled.out" | paste -sd' ')
[ "$events" = "Click Click DblClick Click DblClick Click" ] &&
  e2e_pass "a click gives Click; a double click Click, DblClick; a triple click Click, DblClick, Click" ||
  e2e_fail "expected \"Click Click DblClick Click DblClick Click\", got \"$events\""

run disabled --disabled
events=$(grep -v '^loaded$' "$E2E_OUT/disabled.out" | paste -sd' ')
[ -z "$events" ] && e2e_pass "with Enabled False no click reaches the container" ||
  e2e_fail "expected no events with Enabled False, got \"$events\""

e2e_finish
