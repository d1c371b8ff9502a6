#!/usr/bin/env bash
# A server that reports a huge DPI: the window's pixel size is larger than the screen, and the
# program says so at once in one line naming the size and the DPI, status 1, without first
# allocating a window of that size.
# Run under with-xvfb.sh --dpi 20000:   huge_dpi.sh PROGRAM
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# Status, seconds and the peak resident size in kB of one run, with a 20 s limit.
read -r status seconds peak_kb < <(python3 - "$program" 2>"$E2E_OUT/huge.err" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
try:
    status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, timeout=20).returncode
except subprocess.TimeoutExpired:
    status = 124
print(status, round(time.monotonic() - start, 2), resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
)
echo "     status $status after ${seconds} s, peak RSS ${peak_kb} kB"
lines=$(wc -l <"$E2E_OUT/huge.err")
if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
    grep -Eq '^orvanta: cannot open a window: .*[0-9]+ x [0-9]+ pixels.* [0-9]+ DPI' "$E2E_OUT/huge.err"; then
  e2e_pass "one line naming the size and the DPI, status 1: $(cat "$E2E_OUT/huge.err")"
else
  e2e_fail "expected status 1 and one line naming the size and the DPI, got $status: $(cat "$E2E_OUT/huge.err")"
fi
if [ "${peak_kb:-0}" -lt 200000 ]; then
  e2e_pass "nothing of the window's size was allocated (peak ${peak_kb} kB)"
else
  e2e_fail "expected a peak RSS below 200 MB, got ${peak_kb} kB"
fi
e2e_finish
