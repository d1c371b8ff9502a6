#!/usr/bin/env bash
# The demo's window treated roughly from outside, as a window manager or a broken desktop
# may: resized below and beside its fixed size, destroyed (xdotool windowclose), closed then
# flooded with SIGTERM, started with stderr closed, and signalled while the connection hangs
# in its authority file. Run under with-xvfb.sh:   outside.sh ORVANTA UNLOAD_PROBE
set -uo pipefail
orvanta=$1
probe=$2
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

start_demo() {  # start_demo NAME [cmd...]: sets pid and window
  local name=$1
  shift
  e2e_start "$name" "${@:-$orvanta}"
  pid=$E2E_PID
  window=$(e2e_wait_for_window Orvanta 10) || {
    e2e_fail "$name: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill -KILL "$pid" 2>/dev/null
    return 1
  }
}

expect_exit() {  # expect_exit NAME WHAT STATUS: within 2 s, with nothing on stderr
  local status=0
  e2e_wait_exit "$pid" 2 || status=$?
  if [ "$status" -eq "$3" ] && [ ! -s "$E2E_OUT/$1.err" ]; then
    e2e_pass "$2: status $status, nothing on stderr"
  else
    e2e_fail "$2: expected status $3 and silence, got $status and: $(cat "$E2E_OUT/$1.err")"
  fi
}

# Resized from outside: it goes on drawing (clipped) and closes cleanly.
if start_demo resize; then
  for size in "40 20" "265 30" "200 112" "400 300"; do
    xdotool windowsize "$window" $size
    sleep 0.3
    _e2e_running "$pid" || break
  done
  if _e2e_running "$pid"; then
    e2e_pass "resized to 40x20, 265x30, 200x112 and 400x300 it keeps running"
  else
    e2e_fail "the demo ended after an outside resize"
  fi
  e2e_close_window "$window"
  expect_exit resize "closed after the resizes" 0
fi

# Destroyed from outside: the window unloads and the program ends, with or without stderr.
if start_demo destroy; then
  xdotool windowclose "$window"
  expect_exit destroy "destroyed from outside" 0
fi
if start_demo destroy-no-stderr sh -c 'exec "$0" 2>&-' "$orvanta"; then
  xdotool windowclose "$window"
  expect_exit destroy-no-stderr "destroyed from outside with stderr closed" 0
fi
if start_demo destroy-probe "$probe"; then
  e2e_wait_for_line "$E2E_OUT/destroy-probe.out" '^Form_Load ran' 5
  xdotool windowclose "$window"
  e2e_wait_exit "$pid" 2
  if grep -qx 'Form_Unload ran; live drawing objects: 0' "$E2E_OUT/destroy-probe.out"; then
    e2e_pass "destroyed from outside: Form_Unload runs and frees the clock's objects"
  else
    e2e_fail "destroyed from outside: expected Form_Unload, got: $(tr '\n' '|' <"$E2E_OUT/destroy-probe.out")"
  fi
fi

# Closed, then SIGTERM while it shuts down; and a burst of 200 SIGTERMs: both end with 0.
if start_demo close-term; then
  e2e_close_window "$window"
  for _ in $(seq 20); do kill -TERM "$pid" 2>/dev/null; done
  expect_exit close-term "WM_DELETE_WINDOW then SIGTERMs" 0
fi
if start_demo burst; then
  for _ in $(seq 200); do kill -TERM "$pid" 2>/dev/null; done
  expect_exit burst "200 SIGTERMs in a burst" 0
fi

# Signals while the connection hangs (libXau reads /dev/zero for ever): 143 and 130.
for sig in TERM INT; do
  e2e_start "hang-$sig" env XAUTHORITY=/dev/zero "$orvanta"
  pid=$E2E_PID
  sleep 0.3
  kill -"$sig" "$pid"
  [ "$sig" = TERM ] && expected=143 || expected=130
  expect_exit "hang-$sig" "SIG$sig while connecting" "$expected"
done
e2e_finish
