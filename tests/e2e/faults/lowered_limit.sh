#!/usr/bin/env bash
# The descriptor limit lowered under the running program (prlimit), below the entries its
# wait polls: it goes on sleeping (no spin), SIGTERM and SIGINT still close it with status 0,
# and the display going away is still one line and status 1. Run under with-xvfb.sh:
#
#   lowered_limit.sh ORVANTA
#
# On Wayland (with-xvfb.sh -- wayland.sh script lowered_limit.sh ...) the compositor is the
# display that goes away.
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

display_pid=${XVFB_PID:?run under with-xvfb.sh}
on=X11
if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then
  display_pid=${E2E_WESTON_PID:?run through wayland.sh script}
  on=Wayland
fi

# CPU time of PID in clock ticks, user and system.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# started NAME LIMIT: the program's window shows, then its limit is lowered to LIMIT.
started() {
  # --defaults: the saved window, which needs a descriptor of its own, is no part of this.
  e2e_start "$1" "$program" --defaults
  pid=$E2E_PID
  if ! e2e_wait_for_window Orvanta 10 >/dev/null; then
    e2e_fail "$1: no window; stderr: $(cat "$E2E_OUT/$1.err")"
    kill -KILL "$pid" 2>/dev/null
    return 1
  fi
  sleep 0.3
  prlimit --nofile="$2" --pid "$pid" || { e2e_fail "$1: prlimit failed"; return 1; }
}

for limit in 1 3; do
  for sig in TERM INT; do
    name="limit-$limit-$sig"
    started "$name" "$limit" || continue
    sleep 0.5
    before=$(cpu_ticks "$pid")
    sleep 2
    ticks=$(($(cpu_ticks "$pid") - before))
    # A spin takes most of a core, about 200 ticks in the 2 s; a clock takes a few.
    if [ "$ticks" -lt 50 ]; then
      e2e_pass "$on, limit lowered to $limit: it sleeps ($ticks ticks of CPU in 2 s)"
    else
      e2e_fail "$on, limit lowered to $limit: $ticks ticks of CPU in 2 s, a spin"
    fi
    e2e_signal_ends "$pid" "$sig" 0 "$on, limit lowered to $limit" "$E2E_OUT/$name.err"
  done
done

# Last: the display killed under a lowered limit.
if started lost 3; then
  sleep 0.5
  kill -KILL "$display_pid"
  status=0
  e2e_wait_exit "$pid" 10 || status=$?
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_OUT/lost.err")" -eq 1 ] &&
    grep -q '^orvanta: lost the display: ' "$E2E_OUT/lost.err"; then
    e2e_pass "$on, limit lowered to 3, the display killed: $(cat "$E2E_OUT/lost.err"), status 1"
  else
    e2e_fail "$on, limit lowered to 3, the display killed: status $status: $(tr '\n' '|' <"$E2E_OUT/lost.err")"
  fi
fi
e2e_finish
