#!/usr/bin/env bash
# The Clocks example read by a screen reader: a program built on the installed package gets
# the bridge without a line of its own, each of its clocks a control with its own time text
# and its own place. Run under with-xvfb.sh (96 DPI):
#
#   with-xvfb.sh -- readable.sh CLOCKS
set -uo pipefail

clocks=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
# shellcheck source=../atspi_session.sh
. "$here/../atspi_session.sh"
echo "output in $E2E_OUT"
preload=$(e2e_libfaketime) || { e2e_fail "libfaketime.so.1 not found (package libfaketime)"; e2e_finish; }
export LC_ALL=C HOME=$E2E_OUT/home  # a fresh home: no saved window
export TZ=UTC  # 10:30:59 UTC: 19:30:59 in Tokyo, 10:30:59 AM in London, 16:00:59 in Kolkata

pid=
ATSPI_ALSO_STOP=pid
atspi_session_start "$E2E_OUT/session.log" || { e2e_fail "no session"; e2e_finish; }
atspi_enable true || { e2e_fail "IsEnabled could not be set"; e2e_finish; }

e2e_start clocks env LD_PRELOAD="$preload" FAKETIME="2026-01-15 10:30:59" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$clocks"
pid=$E2E_PID
if window=$(e2e_wait_for_window Clocks 10); then
  atspi_client read clocks >"$E2E_OUT/read.txt" 2>"$E2E_OUT/read.err" ||
    e2e_fail "not read: $(tail -1 "$E2E_OUT/read.err")"
  # Each clock's place at 96 DPI, as clocks.sh has them, and its own zone's time (the
  # client writes a space in a name as _).
  for clock in "160 33 8 8 19:30:59" "200 33 8 49 10:30:59_AM" "249 33 8 90 16:00:59"; do
    read -r w h x y text <<<"$clock"
    pattern="^control $text label text $text screen [0-9]+ [0-9]+ $w $h window $x $y $w $h "
    grep -qE "$pattern" "$E2E_OUT/read.txt" &&
      e2e_pass "a clock of ${w}x$h at ($x, $y) reads $text" ||
      e2e_fail "no clock of ${w}x$h at ($x, $y) reading $text in: $(cat "$E2E_OUT/read.txt")"
  done
  grep -qx "frame Clocks frame .*" "$E2E_OUT/read.txt" && e2e_pass "its frame is \"Clocks\"" ||
    e2e_fail "no frame \"Clocks\" in: $(cat "$E2E_OUT/read.txt")"
  kill -TERM "$pid"
  e2e_wait_exit "$pid" 5 >/dev/null
  pid=
else
  e2e_fail "no window"
fi
e2e_finish
