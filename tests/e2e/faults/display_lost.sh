#!/usr/bin/env bash
# The X server killed under the running demo: the program ends within a second, with one line
# on stderr saying so and a non-zero status of its own (no signal, so no core), and never hangs.
# Run under with-xvfb.sh (which sets XVFB_PID):   display_lost.sh ORVANTA
set -uo pipefail
orvanta=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# A crash would leave a core here (where the kernel's pattern allows); there must be none.
cd "$E2E_OUT" || exit 1
ulimit -c unlimited 2>/dev/null || true
rm -f core core.*

e2e_start orvanta "$orvanta"
pid=$E2E_PID
if ! e2e_wait_for_window Orvanta 10 >/dev/null; then
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill -KILL "$pid" 2>/dev/null
  e2e_finish
fi
sleep 0.5
start=$(date +%s%3N)
kill -KILL "${XVFB_PID:?run under with-xvfb.sh}"
status=0
e2e_wait_exit "$pid" 1 || status=$?
elapsed=$(($(date +%s%3N) - start))
echo "     the demo ended ${elapsed} ms after the X server was killed, status $status"

if [ "$status" -eq 124 ]; then
  e2e_fail "the demo was still running a second after the X server went away"
elif [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; then
  e2e_pass "the demo ends within a second with its own non-zero status ($status)"
else
  e2e_fail "expected a non-zero status below 128 (no signal), got $status"
fi
lines=$(wc -l <"$E2E_OUT/orvanta.err")
if [ "$lines" -eq 1 ] && grep -Eq '^orvanta: lost the display: .+' "$E2E_OUT/orvanta.err"; then
  e2e_pass "one line on stderr: $(cat "$E2E_OUT/orvanta.err")"
else
  e2e_fail "expected one line \"orvanta: lost the display: ...\", got $lines: $(cat "$E2E_OUT/orvanta.err")"
fi
if compgen -G "core*" >/dev/null; then
  e2e_fail "a core file was left: $(ls core*)"
else
  e2e_pass "no core file"
fi
e2e_finish
