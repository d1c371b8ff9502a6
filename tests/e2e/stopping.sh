# Sourced by with-xvfb.sh and bench/measure.sh: how a script stops what it started.

# stop_process PID: TERM, a second at most for it to end, then KILL; reaped. Nothing for an
# empty PID or one already gone.
stop_process() {
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# on_exit FUNCTION: FUNCTION runs however the script ends; a signal ends it with 128 + its
# number, so FUNCTION sees that status.
on_exit() {
  trap "$1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
