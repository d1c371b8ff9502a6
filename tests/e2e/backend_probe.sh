#!/usr/bin/env bash
# The X11 backend on a real X server, through x11_backend_probe. Run under with-xvfb.sh:
#
#   with-xvfb.sh --dpi 96 -- backend_probe.sh PROBE TWIPS_PER_PIXEL [PRESENT_METHOD]
#
# PRESENT_METHOD is the way it must have chosen to put pixels on screen.
# Losing the display is checked last, since it kills the server.
set -uo pipefail

probe=$1
twips=$2
method=${3:-}
program=$(basename "$probe")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"

echo "output in $E2E_OUT"
"$probe" --pattern "$E2E_OUT/expected.ppm" || e2e_fail "the probe could not write its pattern"

# A window with the exact caption, the pattern pixel for pixel, the metrics, the wake-ups,
# clicks in client pixels, and WM_DELETE_WINDOW as a CloseRequest.
e2e_start probe "$probe"
pid=$E2E_PID
if window=$(e2e_wait_for_window Probe 10); then
  e2e_pass "a window captioned exactly \"Probe\" appears"

  size=$(e2e_window_size "$window")
  [ "$size" = 265x112 ] && e2e_pass "the client area is 265x112" ||
    e2e_fail "expected a 265x112 client area, got $size"

  if e2e_expect_window_image "$window" "$E2E_OUT/expected.ppm" "$E2E_OUT/actual.png" 5; then
    e2e_pass "the window shows the pattern pixel for pixel"
  else
    e2e_fail "the window does not show the pattern"
  fi

  if [ -n "$method" ]; then
    grep -qx "present $method" "$E2E_OUT/probe.out" && e2e_pass "pixels go on screen by $method" ||
      e2e_fail "expected \"present $method\", got \"$(grep '^present' "$E2E_OUT/probe.out")\""
  fi

  metrics=$(grep '^metrics' "$E2E_OUT/probe.out" || true)
  if [[ "$metrics" == *"twips_x=$twips twips_y=$twips "* ]]; then
    e2e_pass "metrics give $twips twips per pixel ($metrics)"
  else
    e2e_fail "expected $twips twips per pixel, got \"$metrics\""
  fi

  # The 2x2 icon as width, height and opaque ARGB pixels: face, black, black, face.
  icon=$(xprop -id "$window" -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON)
  expected_icon="_NET_WM_ICON(CARDINAL) = 2, 2, 4286625792, 4278190080, 4278190080, 4286625792"
  [ "$icon" = "$expected_icon" ] && e2e_pass "the window carries the icon it was given" ||
    e2e_fail "expected \"$expected_icon\", got \"$icon\""

  sleep 0.5
  rate=$(e2e_wakeups_per_second "$pid" 2)
  echo "     wake-ups per second on a 50 ms deadline: $rate"
  if awk -v r="$rate" 'BEGIN { exit !(r >= 15 && r <= 30) }'; then
    e2e_pass "the wait loop wakes about 20 times a second ($rate)"
  else
    e2e_fail "expected 15..30 wake-ups per second on a 50 ms deadline, got $rate"
  fi

  xdotool mousemove --window "$window" 30 40 click 1
  xdotool mousemove --window "$window" 100 60 click 3
  xdotool mousemove --window "$window" 200 20 click --repeat 2 --delay 80 1
  for line in "mouse-down 30 40 left clicks=1" "mouse-up 30 40 left" \
      "mouse-down 100 60 right clicks=1" "mouse-down 200 20 left clicks=2"; do
    if e2e_wait_for_line "$E2E_OUT/probe.out" "^$line\$" 3; then
      e2e_pass "a click gives \"$line\""
    else
      e2e_fail "expected \"$line\" in $E2E_OUT/probe.out"
    fi
  done

  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  if [ "$status" -eq 0 ] && grep -q '^close-request 1$' "$E2E_OUT/probe.out"; then
    e2e_pass "WM_DELETE_WINDOW gives a CloseRequest and a clean exit"
  else
    e2e_fail "expected close-request 1 and status 0 after WM_DELETE_WINDOW, got status $status"
  fi
else
  e2e_fail "no window captioned \"Probe\"; stderr: $(cat "$E2E_OUT/probe.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# SIGTERM and SIGINT close every window; --forever waits without a deadline, so only the
# signal itself can wake it.
for run in "TERM" "INT" "TERM --forever" "INT --forever"; do
  read -r sig mode <<<"$run"
  name="probe-$sig${mode:+-forever}"
  e2e_start "$name" "$probe" $mode
  pid=$E2E_PID
  if e2e_wait_for_line "$E2E_OUT/$name.out" '^open ' 10; then
    sleep 0.2
    kill -"$sig" "$pid"
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    if [ "$status" -eq 0 ] && grep -q '^close-request 1$' "$E2E_OUT/$name.out"; then
      e2e_pass "SIG$sig ${mode:+(no deadline) }gives a CloseRequest and a clean exit"
    else
      e2e_fail "expected close-request 1 and status 0 after SIG$sig ${mode}, got status $status"
    fi
  else
    e2e_fail "the probe ($run) did not open its window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill -KILL "$pid" 2>/dev/null
  fi
done

# Unmapped and mapped again while nothing ticks (--forever): the Expose alone must put the
# last picture back.
e2e_start probe-expose "$probe" --forever
pid=$E2E_PID
if window=$(e2e_wait_for_window Probe 10) &&
    e2e_expect_window_image "$window" "$E2E_OUT/expected.ppm" "$E2E_OUT/expose-before.png" 5; then
  xdotool windowunmap --sync "$window" && xdotool windowmap --sync "$window"
  if e2e_expect_window_image "$window" "$E2E_OUT/expected.ppm" "$E2E_OUT/expose-after.png" 3; then
    e2e_pass "mapped again, the window shows its last picture without a tick"
  else
    e2e_fail "after an unmap and a map the window does not show its last picture"
  fi
else
  e2e_fail "the probe (--forever) did not show its pattern; stderr: $(cat "$E2E_OUT/probe-expose.err")"
fi
kill -TERM "$pid" 2>/dev/null
e2e_wait_exit "$pid" 5 >/dev/null

# The wait on X11 reports a set wall clock as soon as its timer says so (the probe stands in
# for the kernel: its fd turns readable and the read fails with ECANCELED), once.
e2e_start probe-clock "$probe" --clock-step
pid=$E2E_PID
if e2e_wait_for_line "$E2E_OUT/probe-clock.out" '^clock-step$' 5; then
  sleep 0.3
  steps=$(grep -c '^clock-step$' "$E2E_OUT/probe-clock.out")
  [ "$steps" -eq 1 ] && e2e_pass "a cancelled clock timer gives one ClockStep" ||
    e2e_fail "expected one clock-step, got $steps"
else
  e2e_fail "no clock-step from the probe; stderr: $(cat "$E2E_OUT/probe-clock.err")"
fi
kill -TERM "$pid" 2>/dev/null
e2e_wait_exit "$pid" 5 >/dev/null

# No display: one line, status 1.
for display in "" ":9999"; do
  status=0
  DISPLAY=$display "$probe" >/dev/null 2>"$E2E_OUT/nodisplay.err" || status=$?
  lines=$(wc -l <"$E2E_OUT/nodisplay.err")
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
      grep -q "^$program: cannot open a window: ." "$E2E_OUT/nodisplay.err"; then
    e2e_pass "DISPLAY=\"$display\" fails in one line: $(cat "$E2E_OUT/nodisplay.err")"
  else
    e2e_fail "expected status 1 and one line for DISPLAY=\"$display\", got status $status and:" \
      "$(cat "$E2E_OUT/nodisplay.err")"
  fi
done

# The X server dies under a running window: one line, a non-zero status, no hang.
e2e_start probe-lost "$probe"
pid=$E2E_PID
if e2e_wait_for_line "$E2E_OUT/probe-lost.out" '^open ' 10; then
  sleep 0.2
  start=$(date +%s%3N)
  kill -KILL "${XVFB_PID:?run under with-xvfb.sh}"
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  elapsed=$(($(date +%s%3N) - start))
  echo "     the probe ended ${elapsed} ms after the server was killed"
  lines=$(wc -l <"$E2E_OUT/probe-lost.err")
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$status" -lt 128 ] && [ "$lines" -eq 1 ] &&
      grep -q "^$program: lost the display: ." "$E2E_OUT/probe-lost.err"; then
    e2e_pass "losing the display ends the probe in one line: $(cat "$E2E_OUT/probe-lost.err")"
  else
    e2e_fail "expected one \"lost the display\" line and a plain non-zero status, got status" \
      "$status and: $(cat "$E2E_OUT/probe-lost.err")"
  fi
else
  e2e_fail "the probe did not open its window; stderr: $(cat "$E2E_OUT/probe-lost.err")"
  kill -KILL "$pid" 2>/dev/null
fi

e2e_finish
