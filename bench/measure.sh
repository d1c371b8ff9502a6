#!/usr/bin/env bash
# Whole-process figures of orvanta beside xclock, on one private Xvfb, in the same run.
#
#   bench/measure.sh [--seconds N] [--rounds N] [--locale L] ORVANTA FIRST_FRAME [EVERY_FIRING]
#
# ORVANTA is the orvanta executable, FIRST_FRAME the orvanta-first-frame tool built beside it.
# Where weston is installed, ORVANTA also runs on Wayland in each round, as orvanta-wl: in a
# weston nested on the same Xvfb (its x11 backend, pixman), with no DISPLAY; its "X" columns
# are weston's and the Xvfb's together. EVERY_FIRING, when given, the bench-only
# orvanta-every-firing (the program with its clock firing at every 50 ms interval instead of
# leaving out the firings that repeat the frame), as every50ms.
# Each round runs orvanta and then `xclock -digital -update 1 -strftime '%H:%M:%S'` for N
# seconds each (default 20, 3 rounds), both under locale L (default C.UTF-8), and prints one
# table:
#   cpu/s      CPU per second in steady state, from 2 s after exec to the end (schedstat, ns)
#   X cpu/s    the same for the X server
#   start      CPU from exec to 2 s; for the X server from just before exec to 2 s
#   wake/s     voluntary context switches per second in steady state (all threads)
#   VmHWM      peak resident set size
#   thr        threads at the end of the run
#   TERM       from SIGTERM to the end of the process (polled every 2 ms), and its status
#              (for a program started through orvanta-first-frame, "-": its parent reaps it)
#   map, frame time from exec to the window's map and to the first clock frame on screen
#              (orvanta-first-frame: X damage events over one connection)
# A third program in each round, idle-20Hz (perl sleeping 50 ms at a time and doing nothing
# else), shows what 20 wake-ups a second cost on this machine before any work is done.
# Needs Xvfb, xclock (x11-apps) and setpriv. The server and every process it starts are
# stopped however the script ends.
set -euo pipefail

# The server comes from the test harness's with-xvfb.sh, which stops it however this ends;
# what this starts is stopped as there (stopping.sh).
if [ -z "${XVFB_PID:-}" ]; then
  exec "$(dirname "$0")/../tests/e2e/with-xvfb.sh" --black-root -- "$0" "$@"
fi
# shellcheck source=../tests/e2e/stopping.sh
. "$(dirname "$0")/../tests/e2e/stopping.sh"

usage() {
  echo "usage: measure.sh [--seconds N] [--rounds N] [--locale L] ORVANTA FIRST_FRAME [EVERY_FIRING]" >&2
  exit 2
}

seconds=20
rounds=3
locale=C.UTF-8
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) [ $# -ge 2 ] || usage; seconds=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --locale) [ $# -ge 2 ] || usage; locale=$2; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] && [ $# -le 3 ] || usage
orvanta=$(realpath "$1")
first_frame=$(realpath "$2")
every_firing=
[ $# -eq 3 ] && every_firing=$(realpath "$3")
case "$seconds$rounds" in *[!0-9]*) usage ;; esac
[ "$seconds" -gt 2 ] || { echo "measure.sh: --seconds must be more than 2" >&2; exit 2; }
for tool in Xvfb xclock setpriv; do
  command -v "$tool" >/dev/null || { echo "measure.sh: $tool is not installed" >&2; exit 1; }
done

# Fontconfig's caches brought up to date, as a desktop keeps them: without them libdecor's
# plugin (on Wayland) and xclock would scan every font at each start (0.4 MB more peak RSS
# here).
if command -v fc-cache >/dev/null; then fc-cache >/dev/null 2>&1 || true; fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-measure.XXXXXX")
# Each round starts from the built-in window, and the user's own saved one is left alone.
export XDG_CONFIG_HOME=$workdir/config
xvfb_pid=$XVFB_PID
watch_pid=
program_pid=
weston_pid=

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  stop_process "$program_pid"
  stop_process "$watch_pid"
  stop_process "$weston_pid"
  rm -rf "$workdir"
  exit "$status"
}
on_exit cleanup

now_ns() { date +%s%N; }

# CPU nanoseconds and voluntary context switches of processes, summed over their threads.
cpu_ns() {
  local pid
  for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done |
    awk '{ n += $1 } END { print n + 0 }'
}
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
hwm_kb() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status 2>/dev/null || echo 0; }
threads() { ls /proc/"$1"/task 2>/dev/null | wc -l; }
# Neither running nor a zombie.
ended() {
  local stat state
  stat=$(cat /proc/"$1"/stat 2>/dev/null) || return 0
  state=${stat##*) }
  state=${state%% *}
  [ "$state" = Z ] || [ "$state" = X ]
}

sleep_until_ns() {
  local left
  left=$(( $1 - $(now_ns) ))
  if [ "$left" -gt 0 ]; then sleep "$(awk -v n="$left" 'BEGIN { printf "%.3f", n / 1e9 }')"; fi
}

# A weston nested on the server, for the Wayland run; none without weston.
wayland_env=()
if command -v weston >/dev/null; then
  mkdir -m 700 "$workdir/runtime"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\n' \
    >"$workdir/runtime/weston.ini"
  XDG_RUNTIME_DIR=$workdir/runtime setpriv --pdeathsig TERM weston --backend=x11-backend.so \
    --use-pixman --socket=orvanta-bench --width=640 --height=480 \
    --config="$workdir/runtime/weston.ini" >"$workdir/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do [ -S "$workdir/runtime/orvanta-bench" ] && break; sleep 0.05; done
  [ -S "$workdir/runtime/orvanta-bench" ] || { cat "$workdir/weston.log" >&2; exit 1; }
  wayland_env=(env -u DISPLAY XDG_RUNTIME_DIR="$workdir/runtime" WAYLAND_DISPLAY=orvanta-bench)
fi

sleep 1  # let the server settle before the first figure

# run NAME BACKGROUND cmd...: one measured run; appends a line to $workdir/rows. A BACKGROUND
# of "-" is started directly (a program without a window, or one on Wayland, where
# orvanta-first-frame sees nothing). SERVERS holds the pids whose CPU is the "X" columns'.
run() {
  local name=$1 background=$2
  shift 2
  local servers
  read -r -a servers <<<"${SERVERS:-$xvfb_pid}"
  local threads_end term_ms term_status t_term
  local out="$workdir/watch.out" exec_ns pid x_before x_cpu2 x_end x_sw2 x_sw_end
  local cpu2 cpu_end sw2 sw_end t2 t_end hwm map frame
  : >"$out"
  x_before=$(cpu_ns "${servers[@]}")
  if [ "$background" = - ]; then
    echo "exec_ns $(now_ns)" >"$out"
    LC_ALL=$locale setpriv --pdeathsig TERM "$@" 2>"$workdir/watch.err" &
    watch_pid=$!
    echo "pid $watch_pid" >>"$out"
  else
    LC_ALL=$locale setpriv --pdeathsig TERM \
      "$first_frame" --background "$background" --timeout 5 -- "$@" >"$out" 2>"$workdir/watch.err" &
    watch_pid=$!
  fi
  for _ in $(seq 200); do
    grep -q '^exec_ns ' "$out" && break
    sleep 0.01
  done
  pid=$(awk '/^pid / { print $2 }' "$out")
  exec_ns=$(awk '/^exec_ns / { print $2 }' "$out")
  if [ -z "$pid" ] || [ -z "$exec_ns" ]; then
    echo "measure.sh: $name did not start" >&2
    cat "$workdir/watch.err" >&2
    exit 1
  fi
  program_pid=$pid

  sleep_until_ns $((exec_ns + 2000000000))
  t2=$(now_ns)
  cpu2=$(cpu_ns "$pid")
  sw2=$(switches "$pid")
  x_cpu2=$(cpu_ns "${servers[@]}")
  x_sw2=$(switches "$xvfb_pid")

  sleep_until_ns $((exec_ns + seconds * 1000000000))
  t_end=$(now_ns)
  cpu_end=$(cpu_ns "$pid")
  sw_end=$(switches "$pid")
  x_end=$(cpu_ns "${servers[@]}")
  x_sw_end=$(switches "$xvfb_pid")
  hwm=$(hwm_kb "$pid")
  threads_end=$(threads "$pid")
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "measure.sh: $name ended before its $seconds seconds were up" >&2
    cat "$workdir/watch.err" >&2
    exit 1
  fi

  t_term=$(now_ns)
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 500); do ended "$pid" && break; sleep 0.002; done
  term_ms=$(awk -v n="$(( $(now_ns) - t_term ))" 'BEGIN { printf "%.0f", n / 1e6 }')
  stop_process "$pid"
  term_status=-
  if [ "$background" = - ]; then
    term_status=0
    wait "$watch_pid" 2>/dev/null || term_status=$?
  else
    wait "$watch_pid" 2>/dev/null || true
  fi
  program_pid=
  watch_pid=
  map=$(awk '/^map_ms / { print $2 }' "$out")
  frame=$(awk '/^first_frame_ms / { print $2 }' "$out")
  awk -v name="$name" -v t2="$t2" -v te="$t_end" -v c2="$cpu2" -v ce="$cpu_end" \
      -v s2="$sw2" -v se="$sw_end" -v x0="$x_before" -v x2="$x_cpu2" -v xe="$x_end" \
      -v xs2="$x_sw2" -v xse="$x_sw_end" -v hwm="$hwm" -v map="${map:-nan}" \
      -v frame="${frame:-nan}" -v thr="$threads_end" -v term="$term_ms" \
      -v term_status="$term_status" 'BEGIN {
    if (map == "") map = "nan"
    s = (te - t2) / 1e9
    printf "%s %.4f %.4f %.4f %.2f %.2f %.1f %.1f %.1f %s %s %d %s %s\n", name,
      (ce - c2) / 1e6 / s, (xe - x2) / 1e6 / s, ((ce - c2) + (xe - x2)) / 1e6 / s,
      c2 / 1e6, (x2 - x0) / 1e6, (se - s2) / s, (xse - xs2) / s, hwm / 1024, map, frame,
      thr, term, term_status
  }' >>"$workdir/rows"
  sleep 1
}

: >"$workdir/rows"
for round in $(seq "$rounds"); do
  run orvanta 80B800 "$orvanta"
  if [ -n "$weston_pid" ]; then
    SERVERS="$xvfb_pid $weston_pid" run orvanta-wl - "${wayland_env[@]}" "$orvanta"
  fi
  if [ -n "$every_firing" ]; then run every50ms 80B800 "$every_firing"; fi
  run xclock FFFFFF xclock -digital -update 1 -strftime '%H:%M:%S'
  # The least any program that wakes 20 times a second costs here: it does nothing else.
  run idle-20Hz - perl -e 'select(undef, undef, undef, 0.05) while 1'
  echo "measure.sh: round $round of $rounds done" >&2
done

echo "Locale $locale; Xvfb $DISPLAY 1024x768x24 at 96 dpi${weston_pid:+, weston $(weston --version 2>&1 | awk '{ print $2 }') nested on it}; $seconds s a run, steady state from 2 s"
echo "on $(uname -srm), $(nproc) CPUs ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
awk -v rounds="$rounds" '
  function median(list, n,   i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  BEGIN {
    printf "%-11s %4s %9s %9s %9s %9s %9s %7s %7s %7s %7s %7s %4s %6s\n", "program", "run", "cpu/s", "X cpu/s",
      "sum/s", "start", "X start", "wake/s", "X wk/s", "VmHWM", "map", "frame", "thr", "TERM"
    printf "%-11s %4s %9s %9s %9s %9s %9s %7s %7s %7s %7s %7s %4s %6s\n", "", "", "ms", "ms", "ms", "ms cpu",
      "ms cpu", "", "", "MB", "ms", "ms", "", "ms"
  }
  {
    run[$1]++
    printf "%-11s %4d %9.3f %9.3f %9.3f %9.1f %9.1f %7.1f %7.1f %7.1f %7s %7s %4d %6s\n", $1, run[$1], $2, $3,
      $4, $5, $6, $7, $8, $9, $10, $11, $12, $13 " (" $14 ")"
    for (f = 2; f <= 13; f++) col[$1, f] = col[$1, f] " " $f
    names[$1] = 1
  }
  END {
    for (name in names) {
      printf "%-11s %4s", name, "med"
      for (f = 2; f <= 13; f++) {
        m = median(col[name, f], run[name])
        if (col[name, f] ~ /nan/) printf " %7s", "-"
        else if (f <= 4) printf " %9.3f", m
        else if (f <= 6) printf " %9.1f", m
        else if (f == 12) printf " %4d", m
        else if (f == 13) printf " %6.0f", m
        else printf " %7.1f", m
      }
      printf "\n"
    }
  }' "$workdir/rows"
