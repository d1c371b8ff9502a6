#!/usr/bin/env bash
# The real orvanta on a real X server, at a frozen time of day: its window shows exactly what
# the headless backend renders for the same time and density, and it closes as a window
# manager asks. Run under with-xvfb.sh:
#
#   with-xvfb.sh --dpi N -- orvanta_window.sh ORVANTA SNAPSHOT DPI
set -uo pipefail

orvanta=$1
snapshot=$2
dpi=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# The command line.
out=$("$orvanta" --version 2>&1 | head -1)
[ "$out" = "Orvanta $ORVANTA_VERSION_TEXT" ] && e2e_pass "--version prints \"Orvanta $ORVANTA_VERSION_TEXT\"" ||
  e2e_fail "expected \"Orvanta $ORVANTA_VERSION_TEXT\", got \"$out\""
"$orvanta" --help >/dev/null 2>&1 && e2e_pass "--help succeeds" || e2e_fail "--help failed"
"$orvanta" --frobnicate >/dev/null 2>"$E2E_OUT/bad-arg.err"
status=$?
[ "$status" -eq 2 ] && e2e_pass "an unknown argument gives status 2" ||
  e2e_fail "expected status 2 for an unknown argument, got $status"

# No display: one line and status 1.
DISPLAY= "$orvanta" >/dev/null 2>"$E2E_OUT/no-display.err"
status=$?
lines=$(wc -l <"$E2E_OUT/no-display.err")
if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
  grep -q '^orvanta: cannot open a window: ' "$E2E_OUT/no-display.err"; then
  e2e_pass "without a display: \"$(cat "$E2E_OUT/no-display.err")\", status 1"
else
  e2e_fail "without a display expected one line and status 1, got status $status: $(cat "$E2E_OUT/no-display.err")"
fi

# The window at 10:30:59, compared pixel for pixel with the headless rendering.
"$snapshot" --time 10:30:59 --dpi "$dpi" --out "$E2E_OUT/expected.png" ||
  e2e_fail "orvanta-snapshot failed"
# The time of day stands still; the monotonic clock that drives the timer does not.
FAKETIME_DONT_FAKE_MONOTONIC=1 e2e_start orvanta env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' "$orvanta"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  e2e_pass "a window captioned exactly \"Orvanta\" appears"
  expected_size=$(identify -format '%wx%h' "$E2E_OUT/expected.png")
  size=$(e2e_window_size "$window")
  [ "$size" = "$expected_size" ] && e2e_pass "the client area is $size at $dpi DPI" ||
    e2e_fail "expected a $expected_size client area, got $size"

  # What a window manager reads from the window (the X11 backend sets all of it).
  if [ -n "${E2E_X11_PROPERTIES:-}" ]; then
    xprop -id "$window" >"$E2E_OUT/xprop.txt"
    w=${expected_size%x*}
    h=${expected_size#*x}
    net_pid=$(sed -n 's/^_NET_WM_PID(CARDINAL) = //p' "$E2E_OUT/xprop.txt")
    for check in \
        "WM_NAME(STRING) = \"Orvanta\"" \
        "_NET_WM_NAME(UTF8_STRING) = \"Orvanta\"" \
        "WM_CLASS(STRING) = \"orvanta\", \"Orvanta\"" \
        "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"" \
        "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW" \
        "		program specified minimum size: $w by $h" \
        "		program specified maximum size: $w by $h" \
        "		program specified size: $w by $h" \
        "_NET_WM_ICON(CARDINAL) = 	Icon (32 x 32):" \
        "	Icon (16 x 16):"; do
      grep -qxF -- "$check" "$E2E_OUT/xprop.txt" && e2e_pass "the window has: ${check#"${check%%[![:space:]]*}"}" ||
        e2e_fail "expected the line \"$check\" in $E2E_OUT/xprop.txt"
    done
    [ -n "$net_pid" ] && [ "$(cat "/proc/$net_pid/comm" 2>/dev/null)" = orvanta ] &&
      e2e_pass "_NET_WM_PID $net_pid is the orvanta process" ||
      e2e_fail "_NET_WM_PID \"$net_pid\" is not an orvanta process"
  fi

  if e2e_expect_window_image "$window" "$E2E_OUT/expected.png" "$E2E_OUT/actual.png" 5; then
    e2e_pass "the window shows the centred clock at 10:30:59 pixel for pixel"
  else
    e2e_fail "the window differs from the headless rendering"
  fi
  # LCD1 on its own: the frame and the face, 33 pixels high at any density.
  lcd=$(awk -v d="$dpi" 'BEGIN { t = 1440 / d; x = int(120 / t + 0.5);
        printf "%dx33+%d+%d", int(3735 / t + 0.5), x, x }')
  convert "$E2E_OUT/actual.png" -crop "$lcd" +repage "$E2E_OUT/lcd1.png"
  convert "$E2E_OUT/expected.png" -crop "$lcd" +repage "$E2E_OUT/lcd1-expected.png"
  corner=$(convert "$E2E_OUT/lcd1.png" -format '%[pixel:p{0,0}] %[pixel:p{1,1}] %[pixel:p{2,2}]' info:)
  if e2e_compare "$E2E_OUT/lcd1-expected.png" "$E2E_OUT/lcd1.png" &&
    [ "$corner" = "srgb(115,115,115) srgb(255,255,255) srgb(128,184,0)" ]; then
    e2e_pass "LCD1 ($lcd): grey outline, white outline, yellow-green face"
  else
    e2e_fail "LCD1 ($lcd) is not the framed clock: corners $corner"
  fi

  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 1 || status=$?
  [ "$status" -eq 0 ] && e2e_pass "WM_DELETE_WINDOW closes it within a second, status 0" ||
    e2e_fail "expected status 0 within a second of WM_DELETE_WINDOW, got $status"
  if [ -s "$E2E_OUT/orvanta.err" ]; then
    e2e_fail "orvanta wrote to stderr: $(cat "$E2E_OUT/orvanta.err")"
  fi
else
  e2e_fail "no window appeared; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill "$pid" 2>/dev/null
fi

e2e_finish
