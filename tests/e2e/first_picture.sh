#!/usr/bin/env bash
# The demo's window is mapped with its first picture in place: the moment the server reports
# the map, before the program can answer an expose, the window already shows the button-face
# background and LCD1's grey and white outlines around its yellow-green face.
# Run under with-xvfb.sh --black-root (at 96 DPI):   first_picture.sh PROGRAM MAP_PROBE
set -uo pipefail
program=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

for round in 1 2 3; do
  shot="$E2E_OUT/mapped-$round.ppm"
  rm -f "$shot"
  "$probe" Orvanta "$shot" >"$E2E_OUT/probe-$round.out" 2>&1 &
  probe_pid=$!
  e2e_wait_for_line "$E2E_OUT/probe-$round.out" '^ready$' 5 || { e2e_fail "the map probe did not start"; break; }
  e2e_start "orvanta-$round" "$program"
  pid=$E2E_PID
  e2e_wait_exit "$probe_pid" 10 >/dev/null
  if [ -s "$shot" ]; then
    # Client pixels: the window's background, LCD1's two outlines, its face (8, 8 is LCD1's
    # top-left corner; 256, 40 its bottom-right).
    pixels=$(convert "$shot" -format \
      '%[hex:p{0,0}] %[hex:p{264,111}] %[hex:p{8,8}] %[hex:p{9,9}] %[hex:p{10,10}] %[hex:p{256,40}] %[hex:p{4,60}]' info:)
    expected="F0F0F0 F0F0F0 737373 FFFFFF 80B800 737373 F0F0F0"
    [ "$pixels" = "$expected" ] && e2e_pass "round $round: the first mapped frame is the window's picture" ||
      e2e_fail "round $round: expected the first mapped frame to show \"$expected\", got \"$pixels\" ($shot)"
  else
    e2e_fail "round $round: the map probe saw no window mapped; stderr: $(cat "$E2E_OUT/orvanta-$round.err")"
  fi
  if window=$(e2e_wait_for_window Orvanta 5); then
    e2e_close_window "$window"
  fi
  e2e_wait_exit "$pid" 5 >/dev/null
done
e2e_finish
