#!/usr/bin/env bash
# The program and its X server in different IPC namespaces, as in a container that shares
# the X socket but not IPC. The server runs in a namespace of its own whose first segment
# (the id a fresh namespace hands out first) is someone else's, zeroed; the program runs in
# another fresh one, so its own first segment has that same id. The window must show our
# pixels: the real program against its headless rendering, and the backend probe told to use
# segment ids alone (as with a server without fd passing) falls back to PutImage there and
# uses its segment where the server shares its namespace. Needs root's unshare; skips with
# one line where that is not possible. Starts its own Xvfb:
#
#   shm_namespaces.sh ORVANTA SNAPSHOT X11_PROBE
set -uo pipefail

orvanta=$1
snapshot=$2
probe=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

if ! unshare --ipc true 2>/dev/null; then
  echo "skip - IPC namespaces: unshare --ipc is not possible here"
  exit 0
fi
preload=$(e2e_libfaketime) || { e2e_fail "libfaketime.so.1 not found (package libfaketime)"; e2e_finish; }

rm -f "$E2E_OUT/displayfd"
mkfifo "$E2E_OUT/displayfd"
setpriv --pdeathsig TERM unshare --ipc sh -c \
  'ipcmk -M 4194304 >/dev/null && exec Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 -dpi 96' \
  3>"$E2E_OUT/displayfd" >"$E2E_OUT/xvfb.log" 2>&1 &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
display=
read -r -t 15 display <"$E2E_OUT/displayfd" || true
[ -n "$display" ] || { e2e_fail "Xvfb did not start: $(cat "$E2E_OUT/xvfb.log")"; e2e_finish; }
export DISPLAY=":$display"

"$snapshot" --time 10:30:59 --out "$E2E_OUT/expected.png" || e2e_fail "orvanta-snapshot failed"
"$probe" --pattern "$E2E_OUT/pattern.ppm" || e2e_fail "the probe could not write its pattern"

e2e_start orvanta unshare --ipc env LD_PRELOAD="$preload" FAKETIME="2026-01-15 10:30:59" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$orvanta"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  e2e_expect_window_image "$window" "$E2E_OUT/expected.png" "$E2E_OUT/actual-orvanta.png" 5 &&
    e2e_pass "the program in its own IPC namespace shows its own pixels" ||
    e2e_fail "the program in its own IPC namespace does not show its clock"
  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status"
else
  e2e_fail "no window captioned \"Orvanta\"; stderr: $(cat "$E2E_OUT/orvanta.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# probe NAME METHOD how...: the probe by segment id alone shows its pattern by METHOD.
probe() {
  local name=$1 file=${1// /-} method=$2 status=0
  shift 2
  e2e_start "$file" "$@" "$probe" --shm-by-id
  local pid=$E2E_PID
  if window=$(e2e_wait_for_window Probe 10); then
    if e2e_expect_window_image "$window" "$E2E_OUT/pattern.ppm" "$E2E_OUT/actual-$file.png" 5 &&
        grep -qx "present $method" "$E2E_OUT/$file.out"; then
      e2e_pass "$name: its pattern, by $method"
    else
      e2e_fail "$name: expected its pattern by $method, got $(grep '^present' "$E2E_OUT/$file.out")"
    fi
    e2e_close_window "$window"
    e2e_wait_exit "$pid" 5 || status=$?
    [ "$status" -eq 0 ] || e2e_fail "$name: status $status"
  else
    e2e_fail "$name: no window; stderr: $(cat "$E2E_OUT/$file.err")"
    kill -KILL "$pid" 2>/dev/null
  fi
}
probe "segment ids in another namespace" put-image unshare --ipc
probe "segment ids in the server's namespace" shm-id nsenter --ipc --target "$server"
e2e_finish
