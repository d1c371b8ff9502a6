#!/usr/bin/env bash
# The real orvanta while its time of day is set back and forth under it (libfaketime, reading
# its time from a file on every call; the monotonic clock that drives the timer is left
# alone): after each step the window shows the new time, pixel for pixel as the headless
# rendering has it, within 1.1 s. Steps libfaketime makes are invisible to the kernel, so this
# is the bound the clock's next whole-second firing gives. Run under with-xvfb.sh:
#
#   with-xvfb.sh -- stepped_clock.sh ORVANTA SNAPSHOT
set -uo pipefail

orvanta=$1
snapshot=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

if ! preload=$(e2e_libfaketime); then
  e2e_fail "libfaketime.so.1 not found (package libfaketime)"
  e2e_finish
fi

# Each time stands still once set, so the expected picture is exact.
times=("2026-01-15 10:30:59" "2026-01-15 09:30:59" "2026-01-16 14:45:21" "2026-01-16 13:07:48"
       "3000-06-01 12:00:00" "2026-01-15 10:30:59")
names=("start" "an hour back" "a day forward and more" "back again" "past 2262"
       "back to the start")
for t in "${times[@]}"; do
  hms=${t#* }
  [ -f "$E2E_OUT/expected-${hms//:/}.png" ] ||
    "$snapshot" --time "$hms" --out "$E2E_OUT/expected-${hms//:/}.png" ||
    e2e_fail "orvanta-snapshot failed for $hms"
done

clock_file="$E2E_OUT/faketime"
set_clock() {  # written whole, so no read sees half a time
  printf '%s\n' "$1" >"$clock_file.new" && mv -f "$clock_file.new" "$clock_file"
}
set_clock "${times[0]}"

e2e_start orvanta env LD_PRELOAD="$preload" FAKETIME_TIMESTAMP_FILE="$clock_file" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "$orvanta"
pid=$E2E_PID
if ! window=$(e2e_wait_for_window Orvanta 10); then
  e2e_fail "no window appeared; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill "$pid" 2>/dev/null
  e2e_finish
fi

# shown EXPECTED ACTUAL STEP_MS: screenshots until one equals EXPECTED (within 3 s). Prints
# "A B": the last screenshot that did not show it began A ms after the step, the one that did
# ended B ms after it. The window showed it by B; it had not when A began.
shown() {
  local expected=$1 actual=$2 step_ms=$3 began=-1 start end
  while :; do
    start=$(_e2e_now_ms)
    e2e_screenshot "$window" "$actual" || return 1
    end=$(_e2e_now_ms)
    if _e2e_same "$expected" "$actual"; then
      echo "$began $((end - step_ms))"
      return 0
    fi
    began=$((start - step_ms))
    if [ $((end - step_ms)) -gt 3000 ]; then
      e2e_compare "$expected" "$actual"
      return 1
    fi
    sleep 0.02
  done
}

if result=$(shown "$E2E_OUT/expected-103059.png" "$E2E_OUT/actual-start.png" "$(_e2e_now_ms)"); then
  e2e_pass "the window shows 10:30:59 at the start"
else
  e2e_fail "the window does not show 10:30:59 at the start"
fi

for i in 1 2 3 4 5; do
  t=${times[$i]}
  hms=${t#* }
  # Steps fall at different points of the clock's second.
  sleep "0.$((150 + 211 * i))"
  set_clock "$t"
  step_ms=$(_e2e_now_ms)
  if result=$(shown "$E2E_OUT/expected-${hms//:/}.png" "$E2E_OUT/actual-$i.png" "$step_ms"); then
    read -r not_yet by <<<"$result"
    if [ "$not_yet" -lt 1100 ]; then
      e2e_pass "${names[$i]} to $t: shown by $by ms (not yet at $not_yet ms)"
    else
      e2e_fail "${names[$i]} to $t: still the old time $not_yet ms after the step"
    fi
  else
    e2e_fail "${names[$i]} to $t: the window never showed it"
  fi
done

e2e_close_window "$window"
status=0
e2e_wait_exit "$pid" 2 || status=$?
[ "$status" -eq 0 ] && e2e_pass "closes with status 0" || e2e_fail "expected status 0, got $status"
[ -s "$E2E_OUT/orvanta.err" ] && e2e_fail "orvanta wrote to stderr: $(cat "$E2E_OUT/orvanta.err")"
e2e_finish
