#!/usr/bin/env bash
# Another client forges structure events at the window (SendEvent): a DestroyNotify while the
# window exists, a ConfigureNotify of another size. The program takes neither for the truth:
# it keeps running and drawing, and closes through its own path with status 0. Run under
# with-xvfb.sh:   forged_events.sh PROGRAM FORGE_EVENT
set -uo pipefail
program=$1
forge=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

e2e_start orvanta "$program"
pid=$E2E_PID
if ! window=$(e2e_wait_for_window Orvanta 10); then
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill -KILL "$pid" 2>/dev/null
  e2e_finish
fi
for kind in destroy configure; do
  "$forge" "$kind" "$window" || e2e_fail "forge_event $kind failed"
done
sleep 0.5
if _e2e_running "$pid" && xwininfo -id "$window" >/dev/null 2>&1; then
  e2e_pass "forged DestroyNotify and ConfigureNotify: the program runs on"
else
  e2e_fail "a forged DestroyNotify ended the program"
fi
size=$(e2e_window_size "$window" 2>/dev/null)
[ "$size" = 265x112 ] && e2e_pass "the window keeps its size" || e2e_fail "the window is $size"
# Still its own: the close button runs the normal close.
e2e_close_window "$window"
status=0
e2e_wait_exit "$pid" 5 || status=$?
[ "$status" -eq 0 ] && e2e_pass "the close button still closes it with status 0" ||
  e2e_fail "expected status 0 on closing, got $status"
[ -s "$E2E_OUT/orvanta.err" ] && e2e_fail "the program wrote to stderr: $(cat "$E2E_OUT/orvanta.err")"
e2e_finish
