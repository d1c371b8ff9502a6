#!/usr/bin/env bash
# The real orvanta while its time zone changes under it: the zone file TZ names replaced
# (renamed over, then rewritten in place, then by a FIFO, which reads as UTC; also a FIFO
# from the start), and with TZ unset /etc/localtime replaced (in a
# private mount namespace, where a file is bind-mounted over it). Each time the window shows
# the new zone's time, pixel for pixel as the headless rendering has it, within 1.5 s (the
# zone is read again at the tick that reads the time, once a second). The time stands still
# (libfaketime, parsed once in the zone the program starts in). Run under with-xvfb.sh:
#
#   with-xvfb.sh -- time_zone.sh ORVANTA SNAPSHOT
set -uo pipefail

orvanta=$1
snapshot=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

zones=/usr/share/zoneinfo
preload=$(e2e_libfaketime) || { e2e_fail "libfaketime.so.1 not found (package libfaketime)"; e2e_finish; }
[ -f "$zones/Asia/Tokyo" ] || { e2e_fail "no zone files (package tzdata)"; e2e_finish; }

for hms in 10:30:59 19:30:59; do
  "$snapshot" --time "$hms" --out "$E2E_OUT/expected-${hms//:/}.png" ||
    e2e_fail "orvanta-snapshot failed for $hms"
done
faked=(env LD_PRELOAD="$preload" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1
       FAKETIME_CACHE_DURATION=100000)

shots=0
# follows WINDOW WHAT HMS: the window shows HMS within 1.5 s of WHAT.
follows() {
  if e2e_expect_window_image "$1" "$E2E_OUT/expected-${3//:/}.png" "$E2E_OUT/actual-$((++shots)).png" 1.5; then
    e2e_pass "$2: shows $3"
  else
    e2e_fail "$2: does not show $3 within 1.5 s"
  fi
}

# started NAME: waits for the window, or fails and ends the script.
started() {
  if ! window=$(e2e_wait_for_window Orvanta 10); then
    e2e_fail "$1: no window appeared; stderr: $(cat "$E2E_OUT/$1.err")"
    kill "$E2E_PID" 2>/dev/null
    e2e_finish
  fi
}

# closed NAME PID
closed() {
  local status=0
  e2e_close_window "$window"
  e2e_wait_exit "$2" 5 || status=$?
  [ "$status" -eq 0 ] && e2e_pass "$1: closes with status 0" || e2e_fail "$1: status $status"
  [ -s "$E2E_OUT/$1.err" ] && e2e_fail "$1 wrote to stderr: $(cat "$E2E_OUT/$1.err")"
}

zone=$E2E_OUT/zone
rm -f "$zone" "$zone.fifo" "$E2E_OUT/fifo"  # a FIFO left by an earlier run would hold cp
cp "$zones/Etc/UTC" "$zone"
e2e_start tz-file "${faked[@]}" TZ="$zone" "$orvanta"
pid=$E2E_PID
started tz-file
follows "$window" "TZ's file at the start" 10:30:59
cp "$zones/Asia/Tokyo" "$zone.new" && mv -f "$zone.new" "$zone"
follows "$window" "TZ's file renamed over" 19:30:59
cat "$zones/Etc/UTC" >"$zone"
follows "$window" "TZ's file rewritten in place" 10:30:59
# A FIFO is never opened (its open would wait for a writer): it reads as UTC.
cp "$zones/Asia/Tokyo" "$zone.new" && mv -f "$zone.new" "$zone"
follows "$window" "TZ's file renamed over again" 19:30:59
mkfifo "$zone.fifo" && mv -f "$zone.fifo" "$zone"
follows "$window" "TZ's file replaced by a FIFO" 10:30:59
closed tz-file "$pid"

# TZ naming a FIFO from the start (the real clock: the time faker would read the zone
# itself): the window shows and SIGTERM closes it.
mkfifo "$E2E_OUT/fifo"
e2e_start tz-fifo env TZ=":$E2E_OUT/fifo" "$orvanta"
pid=$E2E_PID
started tz-fifo
e2e_signal_ends "$pid" TERM 0 "TZ naming a FIFO: the window shows" "$E2E_OUT/tz-fifo.err"

# /etc/localtime as a desktop's settings replace it, seen only inside a private mount
# namespace (root's unshare).
if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "skip - /etc/localtime replaced: unshare --mount is not possible here"
  e2e_finish
fi
cp "$zones/Etc/UTC" "$E2E_OUT/localtime-utc"
cp "$zones/Asia/Tokyo" "$E2E_OUT/localtime-tokyo"
e2e_start localtime unshare --mount --propagation private sh -c \
  'mount --bind "$1" /etc/localtime && shift && exec "$@"' sh "$E2E_OUT/localtime-utc" \
  env -u TZ "${faked[@]}" "$orvanta"
pid=$E2E_PID
started localtime
follows "$window" "/etc/localtime at the start" 10:30:59
# The unshare process execs sh, which execs the program: the same pid throughout.
nsenter --mount --target "$pid" mount --bind "$E2E_OUT/localtime-tokyo" /etc/localtime
follows "$window" "/etc/localtime replaced" 19:30:59
closed localtime "$pid"
e2e_finish
