# Helpers for end-to-end tests on a real X server; source it from a bash script that runs
# under with-xvfb.sh. Every helper that waits takes a timeout in seconds (decimals allowed)
# and fails with a message on stderr when it runs out, never hangs.
#
#   e2e_start NAME cmd args...         start cmd in the background with SIGINT and SIGQUIT at
#                                      their defaults; stdout to $E2E_OUT/NAME.out, stderr to
#                                      $E2E_OUT/NAME.err; sets E2E_PID
#   e2e_wait_for_window NAME [T]       print the id of the mapped window whose title is exactly
#                                      NAME, polling every 20 ms (default T 10)
#   e2e_wait_for_line FILE REGEX [T]   wait until a line of FILE matches the extended REGEX
#   e2e_screenshot WINDOW OUT.png      the window's client area as PNG
#   e2e_window_size WINDOW             the X window's size as WxH
#   e2e_compare EXPECTED ACTUAL        zero-tolerance pixel comparison; on a mismatch writes
#                                      ACTUAL's name with -diff.png beside it and prints the
#                                      three paths
#   e2e_expect_window_image WINDOW EXPECTED ACTUAL.png [T]
#                                      screenshot until it equals EXPECTED (the first frame
#                                      may come a tick after the window maps), then as
#                                      e2e_compare
#   e2e_close_window WINDOW            send WM_DELETE_WINDOW, as a window manager's close button
#   e2e_wait_exit PID [T]              wait for a child PID to end and return its status; on
#                                      timeout kill it and return 124
#   e2e_signal_ends PID SIG STATUS WHAT [ERR]
#                                      send SIG, wait up to 10 s, and pass WHAT if PID ends
#                                      with STATUS (and, given ERR, wrote nothing to that file)
#   e2e_wakeups_per_second PID [S]     voluntary context switches per second over S seconds
#                                      (default 2), all threads, printed with one decimal
#   e2e_libfaketime                    the path of libfaketime.so.1, to preload itself where the
#                                      faketime wrapper would keep signals from the program;
#                                      fails, printing nothing, when it is not installed
#   e2e_silent_socket PATH             a server on the Unix socket PATH that accepts every
#                                      connection and never answers; waits for the socket and
#                                      sets E2E_SILENT_PID
#   e2e_silent_x_display               the same as an X display of a number of its own (its
#                                      lock file taken, so no parallel run or Xvfb takes it);
#                                      sets E2E_SILENT_DISPLAY (:N); e2e_silent_x_display_end
#                                      stops it and frees the number
#   e2e_copy_program PROGRAM MODULE DIR
#                                      a copy of the program in DIR/bin with its Wayland module
#                                      where the program looks for it, at the same path from it
#                                      as MODULE is from PROGRAM; prints the copy's path
#   e2e_pass MSG / e2e_fail MSG        report one check; e2e_fail counts into E2E_FAILURES
#   e2e_finish                         exit 1 if any check failed, else 0
#
# E2E_OUT is where output files go (default: a fresh temporary directory), and where the
# programs' saved windows go (XDG_CONFIG_HOME, one folder for each e2e_start NAME). E2E_FUZZ, when set
# (say 4%), lets the comparisons take colours that near as equal: a 16-bit screen keeps 5 or 6
# bits of each channel.
# ORVANTA_WM_DELETE_WINDOW is the path of the wm_delete_window tool (CTest sets it).
#
# On weston (a script run by `wayland.sh script`, which sets E2E_WESTON_OUTPUT to the X window
# of weston's output) the same helpers drive the program on Wayland: it starts with no
# DISPLAY (E2E_RUN), a window is the one client area shown on the output (its background,
# #F0F0F0, bounds it; the title is not checked), a screenshot is that area cut from the
# output, a close is libdecor's close button, and e2e_click offsets into it.
#   e2e_click WINDOW X Y [N]           N clicks (60 ms apart) at X Y of the window's client area

E2E_OUT=${E2E_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")}
mkdir -p "$E2E_OUT"
# Programs that keep their window between runs keep it here, never in the user's own
# configuration; each e2e_start NAME has a folder of its own, unless the script exports
# another XDG_CONFIG_HOME.
E2E_CONFIG=$E2E_OUT/saved-windows
export XDG_CONFIG_HOME=$E2E_CONFIG
E2E_FAILURES=0
E2E_PID=
E2E_RUN=()
[ -n "${E2E_WESTON_OUTPUT:-}" ] && E2E_RUN=(env -u DISPLAY)

e2e_pass() { echo "ok   - $*"; }
e2e_fail() {
  echo "FAIL - $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}
e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed; output in $E2E_OUT"
    exit 1
  fi
  exit 0
}

# Seconds (decimals allowed) to a deadline in milliseconds since the epoch.
_e2e_deadline_ms() {
  local ms
  ms=$(awk -v t="${1:-10}" 'BEGIN { printf "%.0f", t * 1000 }')
  echo $(($(date +%s%3N) + ms))
}
_e2e_now_ms() { date +%s%3N; }

e2e_start() {
  local name=$1
  shift
  local config=()
  [ "${XDG_CONFIG_HOME-}" = "$E2E_CONFIG" ] && config=("XDG_CONFIG_HOME=$E2E_OUT/$name.config")
  env --default-signal=INT,QUIT "${config[@]}" "${E2E_RUN[@]}" "$@" \
    >"$E2E_OUT/$name.out" 2>"$E2E_OUT/$name.err" &
  E2E_PID=$!
}

# On weston: the client area on the output as WxH+X+Y, or fails when none shows.
_e2e_client_area() {
  local area
  area=$(import -silent -window "$E2E_WESTON_OUTPUT" png:- |
    convert - -fill black +opaque '#F0F0F0' -format '%@' info: 2>/dev/null) || return 1
  # (An image with nothing in it gives its own size or a 1x1 area.)
  case $area in 0x0* | 1x1* | '') return 1 ;; esac
  [ "${area%%+*}" != "$(xdotool getwindowgeometry "$E2E_WESTON_OUTPUT" | awk '/Geometry/ { print $2 }')" ] &&
    echo "$area"
}
_e2e_park_pointer() {
  local w h
  read -r w h < <(xdotool getwindowgeometry "$E2E_WESTON_OUTPUT" | awk -F'[ x]+' '/Geometry/ { print $3, $4 }')
  xdotool mousemove --window "$E2E_WESTON_OUTPUT" $((w - 1)) $((h - 1))
}

e2e_click() {
  local window=$1 x=$2 y=$3 n=${4:-1} area
  if [ -z "${E2E_WESTON_OUTPUT:-}" ]; then
    xdotool mousemove --window "$window" "$x" "$y" click --repeat "$n" --delay 60 1
    return
  fi
  area=$(_e2e_client_area) || return 1
  IFS='x+' read -r _ _ ax ay <<<"$area"
  xdotool mousemove --window "$window" $((ax + x)) $((ay + y)) click --repeat "$n" --delay 60 1 &&
    sleep 0.1 && _e2e_park_pointer  # weston draws the cursor into its output
}

e2e_wait_for_window() {
  local name=$1 deadline id title
  deadline=$(_e2e_deadline_ms "${2:-10}")
  if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then
    until _e2e_client_area >/dev/null; do
      if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
        echo "e2e_wait_for_window: no window on weston's output after ${2:-10}s" >&2
        return 1
      fi
      sleep 0.02
    done
    echo "$E2E_WESTON_OUTPUT"
    return 0
  fi
  # xdotool's --name cannot read a UTF-8 title outside a UTF-8 locale, and a program that
  # follows the user's locale sets one; so list the visible windows and read _NET_WM_NAME.
  while :; do
    for id in $(xdotool search --onlyvisible --class '.' 2>/dev/null || true); do
      title=$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
      if [ "$title" = "$name" ]; then
        echo "$id"
        return 0
      fi
    done
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e_wait_for_window: no window named \"$name\" after ${2:-10}s" >&2
      return 1
    fi
    sleep 0.02
  done
}

e2e_wait_for_line() {
  local file=$1 regex=$2 deadline
  deadline=$(_e2e_deadline_ms "${3:-10}")
  while :; do
    if [ -f "$file" ] && grep -Eq -- "$regex" "$file"; then return 0; fi
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e_wait_for_line: no line matching /$regex/ in $file after ${3:-10}s" >&2
      return 1
    fi
    sleep 0.02
  done
}

e2e_window_size() { xdotool getwindowgeometry "$1" | awk '/Geometry:/ { print $2 }'; }

e2e_screenshot() {
  if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then
    local output="${2%.png}-output.png" area
    import -silent -window "$1" "png:$output" || return 1
    area=$(convert "$output" -fill black +opaque '#F0F0F0' -format '%@' info:) &&
      convert "$output" -crop "$area" +repage "png:$2"
    return
  fi
  import -silent -window "$1" "png:$2"
}

# Quiet comparison: status 0 when equal.
_e2e_same() {
  local diff_out
  diff_out=$(compare ${E2E_FUZZ:+-fuzz "$E2E_FUZZ"} -metric AE "$1" "$2" null: 2>&1) &&
    [ "$diff_out" = "0" ]
}

e2e_compare() {
  local expected=$1 actual=$2 diff metric status=0
  diff="${actual%.png}-diff.png"
  metric=$(compare ${E2E_FUZZ:+-fuzz "$E2E_FUZZ"} -metric AE "$expected" "$actual" "$diff" 2>&1) ||
    status=$?
  if [ "$status" -eq 0 ] && [ "$metric" = "0" ]; then
    rm -f "$diff"
    return 0
  fi
  echo "images differ (${metric} pixels):" >&2
  echo "  expected: $expected" >&2
  echo "  actual:   $actual" >&2
  if [ -f "$diff" ]; then echo "  diff:     $diff" >&2; fi
  return 1
}

e2e_expect_window_image() {
  local window=$1 expected=$2 actual=$3 deadline
  deadline=$(_e2e_deadline_ms "${4:-5}")
  while :; do
    e2e_screenshot "$window" "$actual" || return 1
    if _e2e_same "$expected" "$actual"; then
      rm -f "${actual%.png}-diff.png"
      return 0
    fi
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      e2e_compare "$expected" "$actual"
      return 1
    fi
    sleep 0.05
  done
}

e2e_close_window() {
  if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then
    # libdecor's close button: the title bar's last 24 pixels, above the area's right edge.
    local area w ax ay
    area=$(_e2e_client_area) || return 1
    IFS='x+' read -r w _ ax ay <<<"$area"
    xdotool mousemove --window "$1" $((ax + w - 12)) $((ay - 12)) click 1 && _e2e_park_pointer
    return
  fi
  "${ORVANTA_WM_DELETE_WINDOW:?set ORVANTA_WM_DELETE_WINDOW to the wm_delete_window tool}" "$1"
}

_e2e_running() {
  local stat state
  [ -r "/proc/$1/stat" ] || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  state=${stat##*) }
  state=${state%% *}
  [ "$state" != Z ] && [ "$state" != X ]
}

e2e_wait_exit() {
  local pid=$1 deadline status=0
  deadline=$(_e2e_deadline_ms "${2:-10}")
  while _e2e_running "$pid"; do
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      echo "e2e_wait_exit: process $pid still running after ${2:-10}s; killed" >&2
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      return 124
    fi
    sleep 0.01
  done
  wait "$pid" || status=$?
  return "$status"
}

e2e_signal_ends() {
  local pid=$1 sig=$2 expected=$3 what=$4 err=${5:-} status=0
  kill -"$sig" "$pid" 2>/dev/null
  e2e_wait_exit "$pid" 10 || status=$?
  if [ "$status" -eq "$expected" ] && { [ -z "$err" ] || [ ! -s "$err" ]; }; then
    e2e_pass "$what: SIG$sig ends it, status $status${err:+, nothing printed}"
  else
    e2e_fail "$what: SIG$sig gave status $status (expected $expected)${err:+: $(tr '\n' '|' <"$err" | tail -c 300)}"
  fi
}

_e2e_voluntary_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

e2e_wakeups_per_second() {
  local pid=$1 seconds=${2:-2} before after
  before=$(_e2e_voluntary_switches "$pid")
  sleep "$seconds"
  after=$(_e2e_voluntary_switches "$pid")
  awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.1f\n", (a - b) / s }'
}

e2e_silent_socket() {
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(8)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' "$1" &
  E2E_SILENT_PID=$!
  local _
  for _ in $(seq 50); do [ -S "$1" ] && break; sleep 0.05; done
}

# The lock file is made exclusively and holds this shell's pid, as X servers write it.
e2e_silent_x_display() {
  local n=50
  while [ -e "/tmp/.X11-unix/X$n" ] || ! (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$n-lock") 2>/dev/null; do
    n=$((n + 1))
  done
  mkdir -p /tmp/.X11-unix
  e2e_silent_socket "/tmp/.X11-unix/X$n"
  E2E_SILENT_DISPLAY=:$n
}
e2e_silent_x_display_end() {
  kill "$E2E_SILENT_PID" 2>/dev/null
  wait "$E2E_SILENT_PID" 2>/dev/null
  rm -f "/tmp/.X11-unix/X${E2E_SILENT_DISPLAY#:}" "/tmp/.X${E2E_SILENT_DISPLAY#:}-lock"
}

e2e_copy_program() {
  local program=$1 module=$2 dir=$3 path
  path=$(realpath --relative-to="$(dirname "$(realpath "$program")")" "$module") || return 1
  mkdir -p "$dir/bin" "$(dirname "$dir/bin/$path")" && cp "$program" "$dir/bin/" &&
    cp "$module" "$dir/bin/$path" && echo "$dir/bin/$(basename "$program")"
}

e2e_libfaketime() {
  local candidate
  for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    [ -f "$candidate" ] && echo "$candidate" && return 0
  done
  return 1
}

# libfaketime preloaded itself, for a program run with a frozen clock:
#   env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' program ...
# rather than the faketime wrapper, which names a semaphore after its pid and fails
# ("sem_open: File exists") where a killed wrapper left one under a pid used again.
E2E_LIBFAKETIME=$(e2e_libfaketime || true)
