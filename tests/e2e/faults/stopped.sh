#!/usr/bin/env bash
# Stopped and continued (Ctrl+Z, fg): stopped just after a tick, across the next whole
# second, the window shows the time of day at once when it continues: the wait ends at an
# absolute deadline, which has passed, not at what was left of it when it stopped. Each time
# the screenshot, taken 100 ms after SIGCONT, must show the second in which it was taken.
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
  # 50 to 150 ms into a second: the tick of that second has drawn, the next is 0.9 s away.
  while :; do
    ms=$((10#$(date +%N) / 1000000))
    [ "$ms" -ge 50 ] && [ "$ms" -le 150 ] && break
    sleep 0.01
  done
  kill -STOP "$pid"
  sleep 1.3
  kill -CONT "$pid"
  sleep 0.1
  before=$(TZ=UTC date +%T)
  e2e_screenshot "$window" "$E2E_OUT/actual-$round.png"
  after=$(TZ=UTC date +%T)
  if _e2e_same "$(expected "$before")" "$E2E_OUT/actual-$round.png" ||
      _e2e_same "$(expected "$after")" "$E2E_OUT/actual-$round.png"; then
    e2e_pass "round $round: continued, the window shows $before at once"
  else
    e2e_fail "round $round: 100 ms after SIGCONT the window does not show $before"
  fi
done

e2e_close_window "$window"
status=0
e2e_wait_exit "$pid" 5 || status=$?
[ "$status" -eq 0 ] && e2e_pass "closes with status 0" || e2e_fail "expected status 0, got $status"
[ -s "$E2E_OUT/orvanta.err" ] && e2e_fail "orvanta wrote to stderr: $(cat "$E2E_OUT/orvanta.err")"
e2e_finish
