#!/usr/bin/env bash
# tests/windows/run.sh's time limits: the difference test's grows with the sequences asked
# for, and a program its limit ends is named with the limit in the failure line.
#   limits_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
E2E_OUT=$(mktemp -d "${TMPDIR:-/tmp}/windows-limits.XXXXXX")
trap 'rm -rf "$E2E_OUT"' EXIT
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
pass() { echo "ok   - $*"; }
# shellcheck source=limits.sh
. "$here/limits.sh" || { fail "no limits.sh beside run.sh"; exit 1; }

# At about a thousand sequences a second, N sequences want N/1000 s; every limit leaves room.
while read -r name sequences at_least; do
  limit=$(ORVANTA_DIFFERENCE_SEQUENCES=$sequences wine_limit "$name")
  [ "$limit" -ge "$at_least" ] && pass "$name with $sequences sequences: $limit s" ||
    fail "$name with $sequences sequences: a limit of $limit s, expected at least $at_least"
done <<'CASES'
raster_tests 2000 300
difference_tests 2000 300
difference_tests 600000 900
difference_tests 3600000 5400
CASES

if wine_run slow_tests 1 sleep 30; then
  fail "a program past its limit succeeded"
elif [ "$WINE_KILLED" = "slow_tests.exe was killed at its time limit of 1 s" ]; then
  pass "past its limit: $WINE_KILLED"
else
  fail "past its limit: expected the program and its limit named, got \"$WINE_KILLED\""
fi
wine_run quick_tests 10 sh -c 'echo out; echo err >&2; exit 3'
status=$?
[ "$status" -eq 3 ] && [ -z "$WINE_KILLED" ] && [ "$(cat "$E2E_OUT/quick_tests.out")" = out ] &&
  [ "$(cat "$E2E_OUT/quick_tests.err")" = err ] &&
  pass "within its limit: its own status and output, no kill reported" ||
  fail "within its limit: status $status, killed \"$WINE_KILLED\""
[ "$failures" -eq 0 ]
