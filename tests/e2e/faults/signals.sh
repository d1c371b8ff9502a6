#!/usr/bin/env bash
# SIGTERM and SIGINT close the demo's window as its close button does: Form_Unload runs and
# frees the clock's drawing objects, and the program exits with status 0 and says nothing.
# Run under with-xvfb.sh:   signals.sh ORVANTA UNLOAD_PROBE
set -uo pipefail
orvanta=$1
probe=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

for sig in TERM INT; do
  # The program itself: status and silence.
  e2e_start "orvanta-$sig" "$orvanta"
  pid=$E2E_PID
  if e2e_wait_for_window Orvanta 10 >/dev/null; then
    sleep 0.3
    kill -"$sig" "$pid"
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    [ "$status" -eq 0 ] && e2e_pass "SIG$sig: orvanta exits with status 0" ||
      e2e_fail "SIG$sig: expected status 0, got $status"
    [ ! -s "$E2E_OUT/orvanta-$sig.err" ] && e2e_pass "SIG$sig: orvanta prints nothing on stderr" ||
      e2e_fail "SIG$sig: expected nothing on stderr, got: $(cat "$E2E_OUT/orvanta-$sig.err")"
  else
    e2e_fail "SIG$sig: no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/orvanta-$sig.err")"
    kill -KILL "$pid" 2>/dev/null
  fi

  # The same program with a window that reports its unload: what the signal did inside.
  e2e_start "probe-$sig" "$probe"
  pid=$E2E_PID
  out="$E2E_OUT/probe-$sig.out"
  if e2e_wait_for_window Orvanta 10 >/dev/null &&
      e2e_wait_for_line "$out" '^Form_Load ran; live drawing objects: 2$' 5; then
    kill -"$sig" "$pid"
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    if grep -qx 'Form_Unload ran; live drawing objects: 0' "$out" &&
        grep -qx 'exit 0; live drawing objects: 0' "$out" && [ "$status" -eq 0 ]; then
      e2e_pass "SIG$sig: Form_Unload runs and frees the clock's context and bitmap"
    else
      e2e_fail "SIG$sig: expected Form_Unload to free both objects and status 0, got status $status and: $(tr '\n' '|' <"$out")"
    fi
  else
    e2e_fail "SIG$sig: the probe did not start; stdout: $(tr '\n' '|' <"$out"), stderr: $(cat "$E2E_OUT/probe-$sig.err")"
    kill -KILL "$pid" 2>/dev/null
  fi
done
e2e_finish
