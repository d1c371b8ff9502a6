#!/usr/bin/env bash
# SIGINT and SIGTERM at every stage of the program's life. Before a window exists they end
# it at once (status 130 / 143), even while it is connecting to a server that never answers
# or libXau reads an endless XAUTHORITY; once a window was shown and closing has begun, any
# number of them are absorbed and the status stays 0.
# Run under with-xvfb.sh:   stop_signals.sh PROGRAM
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# A close from the window manager, and a SIGTERM right behind it while the program shuts down.
for round in 1 2 3 4 5; do
  e2e_start "close-then-term-$round" "$program"
  pid=$E2E_PID
  if window=$(e2e_wait_for_window Orvanta 10); then
    sleep 0.2
    e2e_close_window "$window"
    kill -TERM "$pid" 2>/dev/null
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    [ "$status" -eq 0 ] && e2e_pass "close, then SIGTERM while closing ($round): status 0" ||
      e2e_fail "close, then SIGTERM while closing ($round): expected status 0, got $status"
  else
    e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/close-then-term-$round.err")"
    kill -KILL "$pid" 2>/dev/null
  fi
done

# A burst: the first closes the window, the rest arrive while it closes.
for sig in TERM INT; do
  e2e_start "burst-$sig" "$program"
  pid=$E2E_PID
  if e2e_wait_for_window Orvanta 10 >/dev/null; then
    sleep 0.2
    for _ in $(seq 200); do kill -"$sig" "$pid" 2>/dev/null || break; done
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    [ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/burst-$sig.err" ] &&
      e2e_pass "200 SIG$sig in a burst: one close, status 0, nothing printed" ||
      e2e_fail "200 SIG$sig in a burst: expected status 0 and silence, got $status: $(cat "$E2E_OUT/burst-$sig.err")"
  else
    e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/burst-$sig.err")"
    kill -KILL "$pid" 2>/dev/null
  fi
done

# Before any window: the program is stuck connecting and must still stop at once.
stuck() {  # stuck WHAT SIG EXPECTED_STATUS ENV... -- the program started with ENV
  local name=$1 sig=$2 expected=$3 file
  shift 3
  file=$(printf '%s-%s' "$name" "$sig" | tr -c 'A-Za-z0-9-' '-')
  e2e_start "$file" env "$@" "$program"
  local pid=$E2E_PID status=0
  sleep 0.5
  if ! _e2e_running "$pid"; then
    wait "$pid" || status=$?
    e2e_fail "$name: expected the program to be stuck connecting, it ended with $status: $(cat "$E2E_OUT/$file.err")"
    return
  fi
  kill -"$sig" "$pid"
  e2e_wait_exit "$pid" 2 || status=$?
  [ "$status" -eq "$expected" ] && e2e_pass "$name: SIG$sig ends it at once, status $status" ||
    e2e_fail "$name: expected status $expected within 2 s of SIG$sig, got $status"
}

# A server that accepts the connection and never answers, on a display number of its own.
e2e_silent_x_display
stuck "a server that never answers" TERM 143 DISPLAY="$E2E_SILENT_DISPLAY"
stuck "a server that never answers" INT 130 DISPLAY="$E2E_SILENT_DISPLAY"
e2e_silent_x_display_end

stuck "XAUTHORITY=/dev/zero" TERM 143 XAUTHORITY=/dev/zero
stuck "XAUTHORITY=/dev/zero" INT 130 XAUTHORITY=/dev/zero
e2e_finish
