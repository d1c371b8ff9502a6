#!/usr/bin/env bash
# The real orvanta on X servers unlike the usual one: a 16-bit or a 30-bit screen, a server without
# MIT-SHM, a desktop that sets Xft.dpi on the root window, a palette screen it cannot draw on.
# Run under with-xvfb.sh with the server options of the case:
#
#   x11_screens.sh ORVANTA SNAPSHOT CASE
#
# CASE: depth16 | depth16-no-shm | depth30 | depth30-no-shm (deep colour, 10-10-10) | no-shm | xft-dpi-120 | wildcard-dpi-120 (*dpi) | depth8 | huge-dpi | second-screen
# (DISPLAY=:N.1, 16 bits, with Xft.dpi 120 set for that screen alone) | big-resources (a
# database of 6000 lines and 363 KB ending in Xft.dpi 192, loaded by xrdb) | cut-resources
# (one whose Xft.dpi 120 line straddles the first 256 KiB a single request reads) |
# small-screen-WxH (a screen narrower or lower than the window)
set -uo pipefail

orvanta=$1
snapshot=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

dpi=96
case "$case_name" in
  depth16 | depth16-no-shm) export E2E_FUZZ=4% ;;  # 5-6-5: each channel within 8 of 8 bits
  # 10-10-10, read back at 16 bits: each channel within a fraction of one of 8 bits
  depth30 | depth30-no-shm) export E2E_FUZZ=0.2% ;;
  xft-dpi-120)
    dpi=120
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.dpi:\t120\n')"
    ;;
  wildcard-dpi-120)  # a desktop database that sets it for every program
    dpi=120
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf '*antialias:\t1\n*dpi:\t120\n')"
    ;;
  second-screen)
    export DISPLAY=$DISPLAY.1 E2E_FUZZ=4%
    dpi=120
    xprop -root -f SCREEN_RESOURCES 8s -set SCREEN_RESOURCES "$(printf 'Xft.dpi:\t120\n')"
    ;;
  big-resources | cut-resources)
    # xrdb writes "name:<tab>value<newline>" sorted by name, so Xft.dpi comes last; in the
    # cut case the padding ends 10 bytes before 256 KiB, inside "Xft.dpi:<tab>1|20".
    dpi=192
    [ "$case_name" = cut-resources ] && dpi=120
    python3 - "$case_name" "$dpi" >"$E2E_OUT/resources" <<'PY'
import sys
case, dpi = sys.argv[1], sys.argv[2]
line = "Orvanta.pad%05d:\tsome ordinary value of a resource, as a desktop's database has\n"
if case == "big-resources":
    pad = "".join(line % i for i in range(6000))
else:
    n = (262144 - 10) // len(line % 0) - 1
    pad = "".join(line % i for i in range(n))
    rest = 262144 - 10 - len(pad) - len("Orvanta.pad99999:\t\n")
    pad += "Orvanta.pad99999:\t" + "x" * rest + "\n"
    assert len(pad) == 262144 - 10
sys.stdout.write(pad.replace(":\t", ": ") + "Xft.dpi: " + dpi + "\n")
PY
    xrdb -nocpp -load "$E2E_OUT/resources" || e2e_fail "xrdb could not load the database"
    ;;
  huge-dpi)  # a server reporting 20000 DPI: refused before gigabytes are allocated
    status=0
    (ulimit -v 600000 && exec "$orvanta") >/dev/null 2>"$E2E_OUT/huge.err" || status=$?
    if [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_OUT/huge.err")" -eq 1 ] &&
      grep -Eq '^orvanta: cannot open a window: a window of [0-9]+ x [0-9]+ pixels at [0-9]+ DPI is larger than any window system maps \(16384 pixels a side; the screen is 1024 x 768\)$' \
        "$E2E_OUT/huge.err"; then
      e2e_pass "20000 DPI fails at once in one line, within 600 MB: $(cat "$E2E_OUT/huge.err")"
    else
      e2e_fail "expected one line naming the size and the DPI, status 1; got $status: $(cat "$E2E_OUT/huge.err")"
    fi
    e2e_finish
    ;;
  small-screen-*)  # a screen smaller than the window: opened all the same, the screen clips it
    # (96 DPI set: a screen this small rounds its millimetres to another density)
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t96\n')"
    e2e_start orvanta "$orvanta"
    pid=$E2E_PID
    if window=$(e2e_wait_for_window Orvanta 10); then
      size=$(e2e_window_size "$window")
      [ "$size" = 265x112 ] && e2e_pass "$case_name: the window opens at 265x112" ||
        e2e_fail "$case_name: expected a 265x112 window, got $size"
      e2e_close_window "$window"
      status=0
      e2e_wait_exit "$pid" 2 || status=$?
      [ "$status" -eq 0 ] && e2e_pass "$case_name: closes with status 0" ||
        e2e_fail "$case_name: expected status 0, got $status"
    else
      e2e_fail "$case_name: no window; stderr: $(cat "$E2E_OUT/orvanta.err")"
      kill -KILL "$pid" 2>/dev/null
    fi
    [ ! -s "$E2E_OUT/orvanta.err" ] || e2e_fail "$case_name: stderr: $(cat "$E2E_OUT/orvanta.err")"
    e2e_finish
    ;;
  depth8)
    status=0
    "$orvanta" >/dev/null 2>"$E2E_OUT/depth8.err" || status=$?
    if [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_OUT/depth8.err")" -eq 1 ] &&
      grep -Eq '^orvanta: cannot open a window: unsupported visual 0x[0-9a-f]+: PseudoColor, depth 8' \
        "$E2E_OUT/depth8.err"; then
      e2e_pass "an 8-bit palette screen fails in one line: $(cat "$E2E_OUT/depth8.err")"
    else
      e2e_fail "expected one line naming the visual and status 1, got $status: $(cat "$E2E_OUT/depth8.err")"
    fi
    e2e_finish
    ;;
esac

"$snapshot" --time 10:30:59 --dpi "$dpi" --out "$E2E_OUT/expected.png" || e2e_fail "orvanta-snapshot failed"
FAKETIME_DONT_FAKE_MONOTONIC=1 e2e_start orvanta env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' "$orvanta"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  size=$(e2e_window_size "$window")
  expected_size=$(identify -format '%wx%h' "$E2E_OUT/expected.png")
  [ "$size" = "$expected_size" ] && e2e_pass "$case_name: the client area is $size ($dpi DPI)" ||
    e2e_fail "$case_name: expected a $expected_size client area, got $size"
  if e2e_expect_window_image "$window" "$E2E_OUT/expected.png" "$E2E_OUT/actual.png" 5; then
    e2e_pass "$case_name: the window shows the headless rendering${E2E_FUZZ:+ (within $E2E_FUZZ)}"
  else
    e2e_fail "$case_name: the window differs from the headless rendering"
  fi
  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 2 || status=$?
  [ "$status" -eq 0 ] && e2e_pass "$case_name: closes with status 0" ||
    e2e_fail "$case_name: expected status 0 after WM_DELETE_WINDOW, got $status"
  [ ! -s "$E2E_OUT/orvanta.err" ] || e2e_fail "$case_name: stderr: $(cat "$E2E_OUT/orvanta.err")"
else
  e2e_fail "$case_name: no window; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill -KILL "$pid" 2>/dev/null
fi
e2e_finish
