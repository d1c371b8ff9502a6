#!/usr/bin/env bash
# The demo under valgrind's memcheck for ten seconds, then closed through its window: no
# memory errors and nothing definitely lost. valgrind.supp silences reports whose frames are
# all in the X and system libraries; nothing of ours is suppressed.
# Run under with-xvfb.sh:   valgrind.sh ORVANTA SUPPRESSIONS
set -uo pipefail
orvanta=$1
suppressions=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# One log per process: libdbus forks a helper, whose log is not the demo's.
e2e_start orvanta valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
  --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --suppressions="$suppressions" --gen-suppressions=all \
  --log-file="$E2E_OUT/valgrind.%p.log" "$orvanta"
pid=$E2E_PID
log="$E2E_OUT/valgrind.$pid.log"
if window=$(e2e_wait_for_window Orvanta 60); then
  sleep 10
  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 60 || status=$?
  [ "$status" -eq 0 ] && e2e_pass "closed through its window after ten seconds, status 0" ||
    e2e_fail "expected status 0 (99 means valgrind found errors), got $status"
  if grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
    e2e_pass "memcheck: $(grep -o 'ERROR SUMMARY: .*' "$log")"
  else
    e2e_fail "memcheck reports errors: $(grep -o 'ERROR SUMMARY: .*' "$log"); see $log"
  fi
  if grep -Eq 'definitely lost: [1-9]' "$log"; then
    e2e_fail "memcheck: $(grep -o 'definitely lost: .*' "$log"); see $log"
  else
    e2e_pass "memcheck: nothing definitely lost"
  fi
  [ ! -s "$E2E_OUT/orvanta.err" ] && e2e_pass "nothing on stderr" ||
    e2e_fail "expected nothing on stderr, got: $(cat "$E2E_OUT/orvanta.err")"
else
  e2e_fail "no window captioned \"Orvanta\" under valgrind; log: $(tail -5 "$log")"
  kill -KILL "$pid" 2>/dev/null
fi
e2e_finish
