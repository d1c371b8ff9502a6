#!/usr/bin/env bash
# What the AT-SPI bridge costs the running program, on one private Xvfb with a private
# session bus and at-spi2-core's bus launcher (tests/e2e/atspi_session.sh):
#
#   bench/accessibility_cost.sh [--seconds N] ORVANTA
#
# Four runs of N seconds (default 12): no bus at all; a session bus with accessibility off;
# accessibility on with no client; on, with a client listening to text changes. Each prints
#   wake/s   voluntary context switches per second from 2 s to the end (all threads)
#   VmHWM    peak resident set size; RSS at the end
#   thr      threads at the end
#   libs     shared libraries mapped at the end, and of them D-Bus's (libsystemd, libdbus)
set -euo pipefail

if [ -z "${XVFB_PID:-}" ]; then
  exec "$(dirname "$0")/../tests/e2e/with-xvfb.sh" -- "$0" "$@"
fi
seconds=12
if [ "${1:-}" = --seconds ]; then seconds=$2; shift 2; fi
[ $# -eq 1 ] || { echo "usage: accessibility_cost.sh [--seconds N] ORVANTA" >&2; exit 2; }
orvanta=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/atspi_session.sh
. "$here/../tests/e2e/atspi_session.sh"

pid= listener=
ATSPI_ALSO_STOP="pid listener"
atspi_session_start /dev/null
work=$ATSPI_DIR
mkdir -m 700 "$work/empty"

switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/status; }
libraries() { awk '$6 ~ /\.so/ { print $6 }' /proc/"$1"/maps | sort -u; }

run() {  # run NAME ENV...
  local name=$1 s2 se
  shift
  env "$@" "$orvanta" 2>/dev/null &
  pid=$!
  if [ "$name" = listening ]; then
    atspi_client events orvanta $((seconds + 5)) >/dev/null 2>&1 &
    listener=$!
  fi
  sleep 2
  s2=$(switches "$pid")
  sleep $((seconds - 2))
  se=$(switches "$pid")
  printf "%-10s %7.2f %7.1f %7.1f %4d %5d %5d\n" "$name" \
    "$(awk -v a="$s2" -v b="$se" -v s="$((seconds - 2))" 'BEGIN { print (b - a) / s }')" \
    "$(awk -v k="$(status_kb "$pid" VmHWM)" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$(status_kb "$pid" VmRSS)" 'BEGIN { print k / 1024 }')" \
    "$(status_kb "$pid" Threads)" "$(libraries "$pid" | wc -l)" \
    "$(libraries "$pid" | grep -cE 'libsystemd|libdbus' || true)"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  if [ -n "$listener" ]; then kill -TERM "$listener" 2>/dev/null; wait "$listener" 2>/dev/null || true; fi
  listener=
}

printf "%-10s %7s %7s %7s %4s %5s %5s\n" run wake/s "VmHWM" RSS thr libs D-Bus
printf "%-10s %7s %7s %7s %4s %5s %5s\n" "" "" MB MB "" "" ""
run no-bus -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$work/empty"
atspi_enable false
run off
atspi_enable true
run on
run listening
