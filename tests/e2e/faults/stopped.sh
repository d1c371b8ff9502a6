#!/usr/bin/env bash
# Stopped and continued (Ctrl+Z, fg): stopped just after a tick, across the next whole
# second, the window shows the time of day at once when it continues: the wait ends at an
# absolute deadline, which has passed, not at what was left of it when it stopped. Each time
# a screenshot within 300 ms of SIGCONT must show the second in which it was taken.
# Run under with-xvfb.sh:   stopped.sh PROGRAM SNAPSHOT
set -uo pipefail
program=$1
snapshot=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

e2e_start orvanta env LC_ALL=C TZ=UTC "$program"
pid=$E2E_PID
if ! window=$(e2e_wait_for_window Orvanta 10); then
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill -KILL "$pid" 2>/dev/null
  e2e_finish
fi

# expected HH:MM:SS: the headless rendering of that time, made once.
expected() {
  local file="$E2E_OUT/expected-${1//:/}.png"
  [ -f "$file" ] || "$snapshot" --time "$1" --out "$file" >/dev/null
  echo "$file"
}

for round in 1 2 3; do
  # Early in a second, once the window shows it: that second's tick has drawn, and the next
  # deadline is the next whole second, 0.75 s away or more.
  while :; do
    ms=$((10#$(date +%N) / 1000000))
    if [ "$ms" -ge 20 ] && [ "$ms" -le 250 ]; then
      now=$(TZ=UTC date +%T)
      e2e_screenshot "$window" "$E2E_OUT/before-$round.png"
      ms=$((10#$(date +%N) / 1000000))
      _e2e_same "$(expected "$now")" "$E2E_OUT/before-$round.png" && [ "$ms" -le 250 ] && break
    fi
    sleep 0.01
  done
  kill -STOP "$pid"
  sleep 1.3
  kill -CONT "$pid"
  continued=$(_e2e_now_ms)
  # Screenshots for 300 ms: the new second must show in them. (Waiting out what was left of
  # the old timeout, it would come 0.45 s after SIGCONT or later.)
  shown=
  while [ $(($(_e2e_now_ms) - continued)) -le 300 ]; do
    before=$(TZ=UTC date +%T)
    e2e_screenshot "$window" "$E2E_OUT/actual-$round.png"
    after=$(TZ=UTC date +%T)
    if _e2e_same "$(expected "$before")" "$E2E_OUT/actual-$round.png" ||
        _e2e_same "$(expected "$after")" "$E2E_OUT/actual-$round.png"; then
      shown=$before
      break
    fi
  done
  if [ -n "$shown" ]; then
    e2e_pass "round $round: continued, the window shows $shown within 300 ms"
  else
    e2e_fail "round $round: 300 ms after SIGCONT the window still does not show $before"
  fi
done

e2e_close_window "$window"
status=0
e2e_wait_exit "$pid" 5 || status=$?
[ "$status" -eq 0 ] && e2e_pass "closes with status 0" || e2e_fail "expected status 0, got $status"
[ -s "$E2E_OUT/orvanta.err" ] && e2e_fail "orvanta wrote to stderr: $(cat "$E2E_OUT/orvanta.err")"
e2e_finish
