#!/usr/bin/env bash
# What a desktop does to the demo's window from outside: resizes it (a window manager may
# resize any window, fixed hints or not) and destroys it (xdotool windowclose). A resized
# window never crashes the program and gets its size and picture back; a destroyed one is the
# end of it: Form_Unload runs, the program exits 0 and writes nothing, with stderr open or
# closed. Run under with-xvfb.sh:   outside.sh PROGRAM UNLOAD_PROBE
# (PROGRAM is the demo of any backend; UNLOAD_PROBE the same with a window that reports its
# unload.)
set -uo pipefail
program=$1
probe=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# The running clock resized: each size is held over a second, so the clock presents into it.
e2e_start running "$program"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  for to in "40 20" "265 30" "200 112"; do
    xdotool windowsize "$window" $to
    sleep 1.1
  done
  if _e2e_running "$pid"; then
    e2e_pass "the running clock survives resizes from outside to 40x20, 265x30 and 200x112"
    e2e_close_window "$window"
    e2e_wait_exit "$pid" 5 >/dev/null
  else
    status=0
    wait "$pid" || status=$?
    e2e_fail "resized from outside, the running clock ended with status $status;" \
      "stderr: $(cat "$E2E_OUT/running.err")"
  fi
else
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/running.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# Resizes, each to a size the window does not have, and back; the time stands still so the
# picture can be compared with the one before.
FAKETIME_DONT_FAKE_MONOTONIC=1 e2e_start resize env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' "$program"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  sleep 0.3
  e2e_screenshot "$window" "$E2E_OUT/before.png"
  size=$(e2e_window_size "$window")
  for to in "40 20" "265 30" "200 112" "600 400" "1 1"; do
    xdotool windowsize "$window" $to
    sleep 0.3
    if ! _e2e_running "$pid"; then
      status=0
      wait "$pid" || status=$?
      e2e_fail "resized to ${to/ /x} from outside: the program ended with status $status;" \
        "stderr: $(cat "$E2E_OUT/resize.err")"
      break
    fi
    now=$(e2e_window_size "$window")
    if [ "$now" = "$size" ] &&
        e2e_expect_window_image "$window" "$E2E_OUT/before.png" "$E2E_OUT/after-${to/ /x}.png" 2; then
      e2e_pass "resized to ${to/ /x} from outside: back to $size, the same picture"
    else
      e2e_fail "resized to ${to/ /x} from outside: expected $size and the same picture, got $now"
    fi
  done
  if _e2e_running "$pid"; then
    e2e_close_window "$window"
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    [ "$status" -eq 0 ] && e2e_pass "after the resizes it closes with status 0" ||
      e2e_fail "after the resizes expected status 0, got $status"
    [ ! -s "$E2E_OUT/resize.err" ] && e2e_pass "the resizes print nothing" ||
      e2e_fail "the resizes printed: $(cat "$E2E_OUT/resize.err")"
  fi
else
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/resize.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# Destroyed from outside: the probe says what ran, the program itself how it ended, once with
# stderr closed (where a line would go into whatever fd 2 became).
destroy() {  # destroy NAME CMD... -> status of CMD after its window was destroyed
  local name=$1 window
  shift
  e2e_start "$name" "$@"
  local pid=$E2E_PID
  if ! window=$(e2e_wait_for_window Orvanta 10); then
    e2e_fail "$name: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill -KILL "$pid" 2>/dev/null
    return 125
  fi
  sleep 0.3
  xdotool windowclose "$window"
  local status=0
  e2e_wait_exit "$pid" 3 || status=$?
  return "$status"
}

status=0
destroy probe "$probe" || status=$?
out="$E2E_OUT/probe.out"
if [ "$status" -eq 0 ] && grep -qx 'Form_Unload ran; live drawing objects: 0' "$out" &&
    grep -qx 'exit 0; live drawing objects: 0' "$out"; then
  e2e_pass "a window destroyed from outside is unloaded: Form_Unload frees the drawing objects, status 0"
else
  e2e_fail "destroyed from outside: expected Form_Unload, no live objects and status 0; got status $status and: $(tr '\n' '|' <"$out")"
fi

status=0
destroy destroyed "$program" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/destroyed.err" ] &&
  e2e_pass "destroyed from outside: the program exits 0 at once and prints nothing" ||
  e2e_fail "destroyed from outside: expected status 0 and silence, got $status: $(cat "$E2E_OUT/destroyed.err")"

status=0
destroy stderr-closed sh -c 'exec "$0" 2>&-' "$program" || status=$?
[ "$status" -eq 0 ] && e2e_pass "with stderr closed, destroyed from outside: status 0, no hang" ||
  e2e_fail "with stderr closed, destroyed from outside: expected status 0, got $status"
e2e_finish
