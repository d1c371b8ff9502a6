#!/usr/bin/env bash
# The real orvanta on Wayland, through SDL2: a weston compositor nested in the private Xvfb
# (its headless backend makes Debian's SDL2 crash inside SDL_Init), the program with no X
# display or with one that cannot be reached. The window's pixels, cut from weston's output
# window, equal the headless rendering; SIGTERM closes it with status 0. Run under
# with-xvfb.sh:
#
#   wayland.sh ORVANTA SNAPSHOT
set -uo pipefail

orvanta=$1
snapshot=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/wayland.XXXXXX")
chmod 700 "$runtime"
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

# A black desktop without a panel, so the one window is all that is not black.
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
INI
XDG_RUNTIME_DIR=$runtime setpriv --pdeathsig TERM weston --backend=x11-backend.so --use-pixman \
  --socket=orvanta-test --width=400 --height=300 --config="$runtime/weston.ini" \
  >"$E2E_OUT/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$runtime/orvanta-test" ] && break; sleep 0.05; done
if [ ! -S "$runtime/orvanta-test" ]; then
  e2e_fail "weston did not start: $(tail -5 "$E2E_OUT/weston.log")"
  e2e_finish
fi
output=$(xdotool search --sync --class weston | head -n 1)
# The pointer in the corner of weston's output, where no window reaches.
xdotool mousemove --window "$output" 399 299
# libfaketime itself, not the faketime wrapper, so that signals reach the program.
libfaketime=$(find /usr/lib /usr/lib64 -name 'libfaketime.so.1' 2>/dev/null | head -n 1)

"$snapshot" --time 10:30:59 --dpi 96 --out "$E2E_OUT/expected.png" || e2e_fail "orvanta-snapshot failed"

# The window's client area, found by LCD1's grey outer corner, 8 pixels in from its own.
size=$(identify -format '%wx%h' "$E2E_OUT/expected.png")
cut_window() {
  local at
  at=$(convert "$1" txt:- |
    awk -F'[,: ]+' '/#737373/ { if (!found) { printf "+%d+%d", $1 - 8, $2 - 8; found = 1 } }')
  [ -n "$at" ] && convert "$1" -crop "$size$at" +repage "$2"
}
window_image() {
  local name=$1 deadline
  deadline=$(_e2e_deadline_ms 5)
  while :; do
    import -silent -window "$output" "png:$E2E_OUT/$name-output.png" &&
      cut_window "$E2E_OUT/$name-output.png" "$E2E_OUT/$name.png" &&
      _e2e_same "$E2E_OUT/expected.png" "$E2E_OUT/$name.png" && return 0
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      e2e_compare "$E2E_OUT/expected.png" "$E2E_OUT/$name.png"
      return 1
    fi
    sleep 0.1
  done
}

for run in "no-x:" "unreachable-x::9999"; do
  name=${run%%:*}
  display=${run#*:}
  what="Wayland with ${display:+an unreachable DISPLAY=$display}"
  [ -n "$display" ] || what="Wayland with no DISPLAY"
  e2e_start "$name" env DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=orvanta-test \
    LD_PRELOAD="$libfaketime" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "$orvanta"
  pid=$E2E_PID
  if window_image "$name"; then
    e2e_pass "$what: the window shows the headless rendering pixel for pixel"
  else
    e2e_fail "$what: no window like the headless rendering; stderr: $(cat "$E2E_OUT/$name.err")"
  fi
  kill -TERM "$pid" 2>/dev/null
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  # (libdecor says on stderr that it has no decoration plugins; that is not ours.)
  if [ "$status" -eq 0 ] && ! grep -q '^orvanta:' "$E2E_OUT/$name.err"; then
    e2e_pass "$what: SIGTERM closes it, status 0"
  else
    e2e_fail "$what: expected status 0 after SIGTERM, got $status: $(cat "$E2E_OUT/$name.err")"
  fi
done
e2e_finish
