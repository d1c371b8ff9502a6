#!/usr/bin/env bash
# Whole-process figures of orvanta beside a bare xcb client and the peer clocks, on one
# private Xvfb, in the same run.
#
#   bench/measure.sh [--seconds N] [--rounds N] [--locale L] ORVANTA FIRST_FRAME BARE_XCB [EVERY_FIRING]
#
# ORVANTA is the orvanta executable, FIRST_FRAME the orvanta-first-frame tool built beside it,
# BARE_XCB the bench-only orvanta-bare-xcb (one window, the clock's 245x29 digit area put by
# MIT-SHM at each whole second and nothing else: the floor of a clock on X11), as bare-xcb.
# Where weston is installed, ORVANTA also runs on Wayland in each round, as orvanta-wl: in a
# weston nested on the same Xvfb (its x11 backend, pixman), with no DISPLAY; its "X" columns
# are weston's and the Xvfb's together. EVERY_FIRING, when given, the bench-only
# orvanta-every-firing (the program with its clock firing at every 50 ms interval instead of
# leaving out the firings that repeat the frame), as every50ms.
# Each round runs, one after the other for N seconds each (default 20, 3 rounds), under
# locale L (default C.UTF-8): orvanta, bare-xcb, orvanta-wl, every50ms, then the peers
#   dclock     dclock -seconds -nofade -noscroll (HH:MM:SS once a second, as orvanta shows it)
#   wmclock    wmclock (HH:MM, its colon blinking: two wake-ups a second)
#   xclock     xclock -digital -update 1 -strftime '%H:%M:%S'
# and idle-20Hz (perl sleeping 50 ms at a time and doing nothing else: what 20 wake-ups a
# second cost on this machine before any work is done). It prints one table, a row a run and
# a median row a program:
#   cpu/s      CPU per second in steady state, from 2 s after exec to the end (schedstat, ns)
#   X cpu/s    the same for the X server
#   sum/s      the two together: the program's cost with the drawing it asks of the server
#   /bare      sum/s over bare-xcb's in the same round: orvanta's cost over the floor's
#   calls/wk   system calls a wake-up: strace -f attached for 3 s after the end of the
#              measured time (so that its cost is in no other column), calls from the end of
#              one sleep to the end of the last, over the sleeps between (a sleep is a call
#              that blocked 10 ms or more)
#   USS        private memory, Private_Clean + Private_Dirty of /proc/PID/smaps_rollup, at the
#              end (the binaries written back first: a page cache page not yet written is
#              Private_Dirty to the one process mapping it)
#   dirty      Private_Dirty at the end: the heap and relocated data, what each more
#              instance costs
#   grow       Private_Dirty at the end minus Private_Dirty 3 s after exec, kB (a heap that
#              grows in steady state shows here)
#   VmHWM      peak resident set size
#   start      CPU from exec to 2 s; for the X server from just before exec to 2 s
#   wake/s     voluntary context switches per second in steady state (all threads)
#   thr        threads at the end of the run
#   map, frame time from exec to the window's map and to the first clock frame on screen
#              (orvanta-first-frame: X damage events over one connection)
#   TERM       from SIGTERM to the end of the process (polled every 2 ms), and its status
#              (for a program started through orvanta-first-frame, "-": its parent reaps it)
# Then the system calls of one wake-up of each program, in order, from the last round.
# USS moves with what else maps the same libraries: compare it within a run.
# Needs Xvfb, xclock (x11-apps), dclock, wmclock, strace and setpriv. The server and every
# process it starts are stopped however the script ends.
set -euo pipefail

# The server comes from the test harness's with-xvfb.sh, which stops it however this ends;
# what this starts is stopped as there (stopping.sh).
if [ -z "${XVFB_PID:-}" ]; then
  exec "$(dirname "$0")/../tests/e2e/with-xvfb.sh" --black-root -- "$0" "$@"
fi
# shellcheck source=../tests/e2e/stopping.sh
. "$(dirname "$0")/../tests/e2e/stopping.sh"

usage() {
  echo "usage: measure.sh [--seconds N] [--rounds N] [--locale L] ORVANTA FIRST_FRAME BARE_XCB [EVERY_FIRING]" >&2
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
[ $# -ge 3 ] && [ $# -le 4 ] || usage
orvanta=$(realpath "$1")
first_frame=$(realpath "$2")
bare_xcb=$(realpath "$3")
every_firing=
[ $# -eq 4 ] && every_firing=$(realpath "$4")
case "$seconds$rounds" in *[!0-9]*) usage ;; esac
[ "$seconds" -gt 3 ] || { echo "measure.sh: --seconds must be more than 3" >&2; exit 2; }
for tool in Xvfb xclock dclock wmclock strace setpriv; do
  command -v "$tool" >/dev/null || { echo "measure.sh: $tool is not installed" >&2; exit 1; }
done

# Fontconfig's caches brought up to date, as a desktop keeps them: without them libdecor's
# plugin (on Wayland) and xclock would scan every font at each start (0.4 MB more peak RSS
# here).
if command -v fc-cache >/dev/null; then fc-cache >/dev/null 2>&1 || true; fi
# A freshly linked binary's pages stay dirty in the page cache until written back, and are
# counted as Private_Dirty of the process mapping them until then.
sync -- "$orvanta" "$first_frame" "$bare_xcb" ${every_firing:+"$every_firing"}

workdir=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-measure.XXXXXX")
# Each round starts from the built-in window, and the user's own saved one is left alone.
export XDG_CONFIG_HOME=$workdir/config
xvfb_pid=$XVFB_PID
watch_pid=
program_pid=
weston_pid=
trace_pid=
trace_seconds=3

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  stop_process "$trace_pid"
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
# Private_Clean + Private_Dirty, and Private_Dirty, in kB.
private_kb() {
  awk '/^Private_Clean:/ { c = $2 } /^Private_Dirty:/ { d = $2 } END { print c + d, d + 0 }' \
    /proc/"$1"/smaps_rollup 2>/dev/null || echo "0 0"
}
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

# trace PID FILE: every system call of the process for $trace_seconds s, timed (strace -T),
# into FILE; an empty FILE where strace may not attach.
trace() {
  : >"$2"
  timeout -s INT "$trace_seconds" strace -f -T -ttt -o "$2" -p "$1" 2>>"$workdir/strace.err" &
  trace_pid=$!
  wait "$trace_pid" || true
  trace_pid=
}

# calls_a_wake_up FILE: the calls a wake-up in strace's FILE, from the end of the first sleep
# to the end of the last over the sleeps between, and the names of the last wake-up's calls
# ("nan -" with fewer than two sleeps). A call ended by a signal or the detach is left out;
# one strace split over two lines (threads) counts once, on its "resumed" line.
calls_a_wake_up() {
  awk -v sleep_s=0.01 '
    $3 == "---" || $3 == "+++" || /<unfinished \.\.\.>$/ || /<detached \.\.\.>$/ { next }
    {
      name = $3 ~ /^<\.\.\./ ? $4 : $3
      sub(/\(.*/, "", name)
      calls[++n] = name
      took = $NF
      gsub(/[<>]/, "", took)
      if (took + 0 >= sleep_s) sleep_at[++k] = n
    }
    END {
      if (k < 2) { print "nan -"; exit }
      names = calls[sleep_at[k - 1] + 1]
      for (i = sleep_at[k - 1] + 2; i <= sleep_at[k]; i++) names = names "," calls[i]
      printf "%.2f %s\n", (sleep_at[k] - sleep_at[1]) / (k - 1), names
    }' "$1"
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

# run NAME FRAME cmd...: one measured run; appends a line to $workdir/rows and the names of
# one wake-up's calls to $workdir/calls.NAME. FRAME is what orvanta-first-frame takes for a
# frame: the background's colour, RRGGBB, or RRGGBB:INK with the digits' colour; a FRAME of
# "-" starts the program directly (one without a window, or one on Wayland, where
# orvanta-first-frame sees nothing). SERVERS holds the pids whose CPU is the "X" columns'.
run() {
  local name=$1 frame_colours=$2
  shift 2
  local servers
  read -r -a servers <<<"${SERVERS:-$xvfb_pid}"
  local threads_end term_ms term_status t_term
  local out="$workdir/watch.out" exec_ns pid x_before x_cpu2 x_end x_sw2 x_sw_end
  local cpu2 cpu_end sw2 sw_end t2 t_end hwm map frame dirty3 uss_end dirty_end calls names
  local ink=()
  : >"$out"
  x_before=$(cpu_ns "${servers[@]}")
  if [ "$frame_colours" = - ]; then
    echo "exec_ns $(now_ns)" >"$out"
    LC_ALL=$locale setpriv --pdeathsig TERM "$@" 2>"$workdir/watch.err" &
    watch_pid=$!
    echo "pid $watch_pid" >>"$out"
  else
    case "$frame_colours" in *:*) ink=(--ink "${frame_colours#*:}") ;; esac
    LC_ALL=$locale setpriv --pdeathsig TERM "$first_frame" --background "${frame_colours%%:*}" \
      "${ink[@]}" --timeout 5 -- "$@" >"$out" 2>"$workdir/watch.err" &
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

  sleep_until_ns $((exec_ns + 3000000000))
  read -r _ dirty3 <<<"$(private_kb "$pid")"

  sleep_until_ns $((exec_ns + seconds * 1000000000))
  t_end=$(now_ns)
  cpu_end=$(cpu_ns "$pid")
  sw_end=$(switches "$pid")
  x_end=$(cpu_ns "${servers[@]}")
  x_sw_end=$(switches "$xvfb_pid")
  read -r uss_end dirty_end <<<"$(private_kb "$pid")"
  hwm=$(hwm_kb "$pid")
  threads_end=$(threads "$pid")
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "measure.sh: $name ended before its $seconds seconds were up" >&2
    cat "$workdir/watch.err" >&2
    exit 1
  fi

  trace "$pid" "$workdir/trace"
  read -r calls names <<<"$(calls_a_wake_up "$workdir/trace")"
  echo "$names" >"$workdir/calls.$name"

  t_term=$(now_ns)
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 500); do ended "$pid" && break; sleep 0.002; done
  term_ms=$(awk -v n="$(( $(now_ns) - t_term ))" 'BEGIN { printf "%.0f", n / 1e6 }')
  stop_process "$pid"
  term_status=-
  if [ "$frame_colours" = - ]; then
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
      -v term_status="$term_status" -v calls="$calls" -v dirty3="$dirty3" -v uss="$uss_end" \
      -v dirty="$dirty_end" 'BEGIN {
    s = (te - t2) / 1e9
    printf "%s %.4f %.4f %.4f %s %.3f %.3f %.3f %.1f %.1f %.1f %.1f %.0f %s %s %d %s %s\n", name,
      (ce - c2) / 1e6 / s, (xe - x2) / 1e6 / s, ((ce - c2) + (xe - x2)) / 1e6 / s, calls,
      uss / 1024, dirty / 1024, hwm / 1024, c2 / 1e6, (x2 - x0) / 1e6, (se - s2) / s,
      (xse - xs2) / s, dirty - dirty3, map, frame, thr, term, term_status
  }' >>"$workdir/rows"
  sleep 1
}

: >"$workdir/rows"
for round in $(seq "$rounds"); do
  run orvanta 80B800 "$orvanta"
  run bare-xcb 80B800 "$bare_xcb"
  if [ -n "$weston_pid" ]; then
    SERVERS="$xvfb_pid $weston_pid" run orvanta-wl - "${wayland_env[@]}" "$orvanta"
  fi
  if [ -n "$every_firing" ]; then run every50ms 80B800 "$every_firing"; fi
  # Its date font is an X core font Xvfb may not have: it warns and draws the digits.
  run dclock 2F4F4F:7FFF00 dclock -seconds -nofade -noscroll
  # Without a window manager its tile is an ordinary top-level window.
  run wmclock 000000:20B2AA wmclock
  run xclock FFFFFF xclock -digital -update 1 -strftime '%H:%M:%S'
  # The least any program that wakes 20 times a second costs here: it does nothing else.
  run idle-20Hz - perl -e 'select(undef, undef, undef, 0.05) while 1'
  echo "measure.sh: round $round of $rounds done" >&2
done

echo "Locale $locale; Xvfb $DISPLAY 1024x768x24 at 96 dpi${weston_pid:+, weston $(weston --version 2>&1 | awk '{ print $2 }') nested on it}; $seconds s a run, steady state from 2 s"
echo "on $(uname -srm), $(nproc) CPUs ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
# Fields of a row: 1 name, 2 cpu/s, 3 X cpu/s, 4 sum/s, 5 calls/wk, 6 USS, 7 dirty, 8 VmHWM,
# 9 start, 10 X start, 11 wake/s, 12 X wk/s, 13 grow, 14 map, 15 frame, 16 thr, 17 TERM,
# 18 TERM's status; /bare is worked out here, from bare-xcb's row of the same round. A
# median row has each column's median over the rounds.
awk '
  function median(list, n,   i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(sum, bare) { return bare > 0 ? sum / bare : "nan" }
  function cell(f, v) {
    if (v ~ /nan/) return sprintf(" %" width[f] "s", "-")
    return sprintf(" %" width[f] "." digits[f] "f", v)
  }
  BEGIN {
    split("0 9 9 9 8 6 6 6 8 8 7 7 5 7 7 4", width, " ")
    split("0 3 3 3 2 2 2 1 1 1 1 1 0 1 1 0", digits, " ")
    width["bare"] = 5
    digits["bare"] = 2
    printf "%-11s %4s %9s %9s %9s %5s %8s %6s %6s %6s %8s %8s %7s %7s %5s %7s %7s %4s %10s\n", "program",
      "run", "cpu/s", "X cpu/s", "sum/s", "/bare", "calls/wk", "USS", "dirty", "VmHWM", "start",
      "X start", "wake/s", "X wk/s", "grow", "map", "frame", "thr", "TERM"
    printf "%-11s %4s %9s %9s %9s %5s %8s %6s %6s %6s %8s %8s %7s %7s %5s %7s %7s %4s %10s\n", "", "",
      "ms", "ms", "ms", "", "", "MB", "MB", "MB", "ms cpu", "ms cpu", "", "", "kB", "ms", "ms", "",
      "ms"
  }
  {
    rows[++n] = $0
    round[n] = ++runs[$1]
    if ($1 == "bare-xcb") bare[runs[$1]] = $4
    for (f = 2; f <= 17; f++) col[$1, f] = col[$1, f] " " $f
    if (!($1 in seen)) { seen[$1] = 1; order[++names] = $1 }
  }
  END {
    for (r = 1; r <= n; r++) {
      split(rows[r], v, " ")
      line = sprintf("%-11s %4d", v[1], round[r])
      for (f = 2; f <= 16; f++) {
        line = line cell(f, v[f])
        if (f == 4) {
          x = ratio(v[4], bare[round[r]])
          col[v[1], "bare"] = col[v[1], "bare"] " " x
          line = line cell("bare", x)
        }
      }
      print line sprintf(" %10s", v[17] " (" v[18] ")")
    }
    for (i = 1; i <= names; i++) {
      name = order[i]
      line = sprintf("%-11s %4s", name, "med")
      for (f = 2; f <= 16; f++) {
        line = line cell(f, col[name, f] ~ /nan/ ? "nan" : median(col[name, f], runs[name]))
        if (f == 4) line = line cell("bare", col[name, "bare"] ~ /nan/ ? "nan" : median(col[name, "bare"], runs[name]))
      }
      print line sprintf(" %10.0f", median(col[name, 17], runs[name]))
    }
  }' "$workdir/rows"
echo
echo "One wake-up's system calls (strace, last round):"
awk '!seen[$1]++ { print $1 }' "$workdir/rows" | while read -r name; do
  printf '  %-11s %s\n' "$name" "$(tr ',' ' ' <"$workdir/calls.$name")"
done
