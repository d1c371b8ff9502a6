#!/usr/bin/env bash
# The real program on Wayland, in a weston nested on the private Xvfb (weston's x11 backend;
# the pixels are cut from weston's output window). The program runs with no DISPLAY, or with
# one that cannot be reached, so the chooser takes the Wayland backend. Run under
# with-xvfb.sh, one case at a time:
#
#   wayland.sh window  ORVANTA SNAPSHOT      the pixels equal the headless rendering, from
#                                            the first picture seen, and as the clock runs;
#                                            SIGTERM and SIGINT close it with status 0, one
#                                            thread throughout; its app id names its
#                                            desktop entry
#   wayland.sh scale-2 ORVANTA SNAPSHOT      an output of scale 2 is 192 DPI: the headless
#                                            rendering at 192 DPI, pixel for pixel
#   wayland.sh two-outputs ORVANTA SNAPSHOT  outputs of scale 1 and 2: 192 DPI, and on the
#                                            scale-1 output the buffer scale follows it (the
#                                            192 DPI rendering one for one, not halved), with
#                                            the machine's fonts and with DejaVu's alone; a
#                                            change of scale comes with a whole new picture
#   wayland.sh clicks  CLICK_PROBE           Click and DblClick as on X11
#   wayland.sh close   UNLOAD_PROBE          the title bar's close button unloads, status 0
#   wayland.sh signals UNLOAD_PROBE          SIGTERM and SIGINT unload, status 0
#   wayland.sh stop-signals ORVANTA          a burst of them closes once, status 0; while
#                                            connecting to a compositor that never answers
#                                            they end it at once, 143 / 130
#   wayland.sh lost    ORVANTA               weston gone: one line, status 1
#   wayland.sh script  SCRIPT ARGS...        another e2e script, its program on this weston
#                                            (lib.sh's helpers on weston's output;
#                                            E2E_WESTON_PID to kill weston under it)
#
# With --headless first, weston's headless backend instead, with no X server at all (for the
# cases that take no screenshot and click nothing: signals, lost).
set -uo pipefail

backend=x11
if [ "$1" = --headless ]; then
  backend=headless
  shift
fi
case=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

scale=1    # of the output the window is on
density=1  # the host's DPI / 96
case $case in
  scale-2) scale=2 density=2 ;;
  two-outputs) density=2 ;;
esac
runtime=$(mktemp -d "${TMPDIR:-/tmp}/wayland.XXXXXX")
chmod 700 "$runtime"
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

# A black desktop without a panel, so the one window is all that is not black, and no
# animation, so the window is never seen half faded in.
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
# E2E_WESTON_SIZE (WxH) for windows larger than the usual output.
weston_size=${E2E_WESTON_SIZE:-400x300}
size=(--width="${weston_size%x*}" --height="${weston_size#*x}" --scale="$scale")
if [ "$case" = two-outputs ]; then
  size=(--output-count=2)
  printf '[output]\nname=screen0\nmode=1000x500\nscale=1\n[output]\nname=screen1\nmode=200x150\nscale=2\n' \
    >>"$runtime/weston.ini"
fi
start_weston() {
  XDG_RUNTIME_DIR=$runtime setpriv --pdeathsig TERM weston --backend=$backend-backend.so --use-pixman \
    --socket=orvanta-test "${size[@]}" --config="$runtime/weston.ini" \
    >"$E2E_OUT/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do [ -S "$runtime/orvanta-test" ] && break; sleep 0.05; done
  if [ ! -S "$runtime/orvanta-test" ]; then
    e2e_fail "weston did not start: $(tail -5 "$E2E_OUT/weston.log")"
    e2e_finish
  fi
  [ "$backend" = x11 ] || return 0
  output=$(xdotool search --sync --class weston | head -n 1)
  if [ "$case" = two-outputs ]; then
    # screen0 is what is looked at; screen1 goes where it covers none of it that matters.
    local w
    for w in $(xdotool search --sync --class weston); do
      case $(xdotool getwindowname "$w") in
        *screen0) output=$w ;;
        *screen1) xdotool windowmove "$w" 0 468 ;;
      esac
    done
  fi
  eval "$(xdotool getwindowgeometry --shell "$output")"
  output_width=$WIDTH output_height=$HEIGHT
  park_pointer
}
# The pointer in the corner of weston's output, where no window reaches.
park_pointer() { xdotool mousemove --window "$output" $((output_width - 1)) $((output_height - 1)); }
start_weston

on_wayland() {  # on_wayland NAME DISPLAY COMMAND... : started as e2e_start does
  local name=$1 display=$2
  shift 2
  e2e_start "$name" env DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY=orvanta-test "$@"
}

# Where the window's client area is on weston's output: LCD1's face begins inside its two
# one-pixel rings, 8 pixels (scaled with the output) from the client area's corner; no
# decoration or cursor has its colour. Prints X Y, or fails.
client_origin() {
  convert "$1" txt:- |
    awk -F'[,: ]+' -v s="$density" '/#80B800/ && !found { printf "%d %d\n", $1 - 8 * s - 2, $2 - 8 * s - 2; found = 1 }' |
    grep .
}
# At scale 2, libdecor's cairo plugin draws its border over the client area's outermost
# pixels, so the ring of them is left out of both pictures there (nothing else is).
shave=0
[ "$scale" -gt 1 ] && shave=1
cut_window() {  # cut_window OUTPUT.png WINDOW.png SIZE
  local at
  at=$(client_origin "$1") || return 1
  set -- "$1" "$2" "$3" $at
  convert "$1" -crop "$3+$4+$5" +repage -shave "${shave}x${shave}" "$2"
}
# Waits for the window to show EXPECTED; with `first`, the first picture that shows any of
# the window must already be it.
window_image() {  # window_image NAME EXPECTED [first]
  local name=$1 expected=$2 first=${3:-} deadline size
  size=$(identify -format '%wx%h' "$E2E_OUT/headless.png")
  deadline=$(_e2e_deadline_ms 8)
  while :; do
    if import -silent -window "$output" "png:$E2E_OUT/$name-output.png"; then
      if cut_window "$E2E_OUT/$name-output.png" "$E2E_OUT/$name.png" "$size" &&
        _e2e_same "$expected" "$E2E_OUT/$name.png"; then
        return 0
      fi
      # Any of the window's face or the clock's face (not the cursor's greys) is a picture.
      if [ -n "$first" ] && convert "$E2E_OUT/$name-output.png" txt:- | grep -q -E '#F0F0F0|#80B800'; then
        echo "the first picture that is not black is not the window's: $E2E_OUT/$name-output.png"
        return 1
      fi
    fi
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      e2e_compare "$expected" "$E2E_OUT/$name.png"
      return 1
    fi
    sleep 0.02
  done
}

# libfaketime itself, not the faketime wrapper, so that signals reach the program.
libfaketime=$(e2e_libfaketime)
frozen=(LD_PRELOAD="$libfaketime" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1)

# The window's origin on the output, in output pixels, once it shows.
origin() {
  local deadline
  deadline=$(_e2e_deadline_ms 5)
  until import -silent -window "$output" "png:$E2E_OUT/origin.png" &&
    client_origin "$E2E_OUT/origin.png"; do
    [ "$(_e2e_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

case $case in
  script)
    E2E_WESTON_OUTPUT=$output E2E_WESTON_PID=$weston_pid XDG_RUNTIME_DIR=$runtime \
      WAYLAND_DISPLAY=orvanta-test "$@"
    exit
    ;;
  window | scale-2 | two-outputs)
    orvanta=$1 snapshot=$2 dpi=$((96 * density))
    "$snapshot" --time 10:30:59 --dpi "$dpi" --out "$E2E_OUT/headless.png" ||
      e2e_fail "orvanta-snapshot failed"
    convert "$E2E_OUT/headless.png" -shave "${shave}x${shave}" "$E2E_OUT/expected.png"
    runs=("no-x::TERM" "unreachable-x::9999:INT")
    [ "$case" = scale-2 ] && runs=("scale-2::TERM")
    [ "$case" = two-outputs ] && runs=("on-scale-1::TERM" "on-scale-1-dejavu::TERM")
    [ "$case" = window ] && runs+=("running::TERM")
    "$snapshot" --time 10:31:02 --dpi "$dpi" --out "$E2E_OUT/later.png" ||
      e2e_fail "orvanta-snapshot failed"
    for run in "${runs[@]}"; do
      name=${run%%:*} rest=${run#*:} signal=${run##*:}
      display=${rest%:*}
      what="Wayland (scale $scale) with ${display:+an unreachable DISPLAY=$display}"
      [ -n "$display" ] || what="Wayland (scale $scale) with no DISPLAY"
      [[ "$name" = on-scale-1* ]] && what="Wayland, on the scale-1 one of outputs of scale 1 and 2"
      fonts=()
      if [ "$name" = on-scale-1-dejavu ]; then
        # The title bar starts at another speed with other fonts: the machine's, then DejaVu's alone.
        what="$what, libdecor's title bar with DejaVu fonts alone"
        printf '<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>%s</cachedir></fontconfig>\n' \
          "$E2E_OUT/font-cache" >"$E2E_OUT/fonts.conf"
        fonts=(FONTCONFIG_FILE="$E2E_OUT/fonts.conf")
      fi
      if [ "$name" = running ]; then
        # The clock runs from 10:30:59: its fourth picture has gone through both of the
        # window's buffers, each catching up on the other's changes.
        what="Wayland (scale $scale), the clock running"
        on_wayland "$name" "" env LD_PRELOAD="$libfaketime" FAKETIME="@2026-01-15 10:30:59" \
          FAKETIME_DONT_FAKE_MONOTONIC=1 "$orvanta"
        pid=$E2E_PID
        if window_image "$name" "$E2E_OUT/later.png"; then
          e2e_pass "$what: 10:31:02 shows as the headless rendering, pixel for pixel"
        else
          e2e_fail "$what: 10:31:02 never showed as the headless rendering; stderr: $(cat "$E2E_OUT/$name.err")"
        fi
      else
        on_wayland "$name" "$display" env "${frozen[@]}" "${fonts[@]}" "$orvanta"
        pid=$E2E_PID
        # (Between outputs, the window is first committed at the density's scale and then
        # follows the output it entered; only the picture it settles on is checked.)
        first=first
        [ "$case" = two-outputs ] && first=
        if window_image "$name" "$E2E_OUT/expected.png" $first; then
          e2e_pass "$what: ${first:+the first picture shown is }the headless rendering at $dpi DPI, pixel for pixel"
        else
          e2e_fail "$what: no window like the headless rendering; stderr: $(cat "$E2E_OUT/$name.err")"
        fi
      fi
      threads=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
      [ "$threads" -eq 1 ] && e2e_pass "$what: one thread" || e2e_fail "$what: $threads threads"
      kill -"$signal" "$pid" 2>/dev/null
      status=0
      e2e_wait_exit "$pid" 5 || status=$?
      if [ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/$name.err" ]; then
        e2e_pass "$what: SIG$signal closes it, status 0, nothing printed"
      else
        e2e_fail "$what: expected status 0 after SIG$signal, got $status: $(cat "$E2E_OUT/$name.err")"
      fi
    done
    if [ "$case" = two-outputs ]; then
      # Whatever the order of the first picture and the surface's enter events, every commit
      # that changes the buffer scale of a surface with a picture carries a new whole one
      # (weston sizes the surface by the buffer attached with the scale).
      on_wayland requests "" env WAYLAND_DEBUG=client "${frozen[@]}" "$orvanta"
      pid=$E2E_PID
      origin >/dev/null || e2e_fail "scale requests: no window"
      sleep 1
      kill -TERM "$pid" 2>/dev/null
      e2e_wait_exit "$pid" 5 || true
      verdict=$(awk '
        /create_surface\(new id wl_surface@/ && !surface { match($0, /wl_surface@[0-9]+/); surface = substr($0, RSTART, RLENGTH) "." }
        !surface || index($0, "-> " surface) == 0 { next }
        index($0, "set_buffer_scale(") { split($0, a, /[()]/); if (a[2] != scale) changed = 1; scale = a[2] }
        index($0, "attach(wl_buffer@") { attached = 1 }
        index($0, "damage_buffer(0, 0, ") { whole = 1 }
        index($0, "commit()") {
          if (changed && pictured && !(attached && whole)) { print "a scale change committed without a new whole picture: " $0; exit }
          if (attached) pictured = 1
          changed = attached = whole = 0; n++
        }
        END { if (!n) print "no commit of the window seen" }' "$E2E_OUT/requests.err")
      [ -z "$verdict" ] && e2e_pass "every change of buffer scale is committed with a new whole picture" ||
        e2e_fail "$verdict (WAYLAND_DEBUG in $E2E_OUT/requests.err)"
    fi
    if [ "$case" = window ]; then
      # Desktops match the app id to the desktop entry's file name, org.orvanta.Orvanta.desktop.
      on_wayland app-id "" env WAYLAND_DEBUG=client "$orvanta"
      pid=$E2E_PID
      deadline=$(_e2e_deadline_ms 5)
      until grep -q 'xdg_toplevel@[0-9]*\.set_app_id(' "$E2E_OUT/app-id.err" ||
        [ "$(_e2e_now_ms)" -ge "$deadline" ]; do sleep 0.05; done
      kill -TERM "$pid" 2>/dev/null
      e2e_wait_exit "$pid" 5 || true
      app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")$/\1/p' "$E2E_OUT/app-id.err")
      [ "$app_id" = org.orvanta.Orvanta ] && e2e_pass "the window's app id is org.orvanta.Orvanta" ||
        e2e_fail "the window's app id is \"$app_id\", not org.orvanta.Orvanta (WAYLAND_DEBUG in $E2E_OUT/app-id.err)"
    fi
    ;;
  clicks)
    probe=$1
    click() {  # click COUNT: presses at (100, 20) of the window, inside LCD1
      local x y
      read -r x y < <(origin) || return 1
      xdotool mousemove --window "$output" $((x + 100)) $((y + 20)) click --repeat "$1" --delay 60 1
    }
    for run in "enabled:" "disabled:--disabled"; do
      name=${run%%:*}
      on_wayland "$name" "" "$probe" ${run#*:}
      pid=$E2E_PID
      e2e_wait_for_line "$E2E_OUT/$name.out" '^loaded$' 5 || e2e_fail "$name: not loaded"
      sleep 0.3
      for n in 1 2 3; do click "$n" || e2e_fail "$name: no window to click"; sleep 0.7; done
      kill -TERM "$pid"
      e2e_wait_exit "$pid" 5 || e2e_fail "$name: exit status $?"
    done
    events=$(grep -v '^loaded$' "$E2E_OUT/enabled.out" | paste -sd' ')
    [ "$events" = "Click Click DblClick Click DblClick Click" ] &&
      e2e_pass "a click gives Click; a double click Click, DblClick; a triple click Click, DblClick, Click" ||
      e2e_fail "expected \"Click Click DblClick Click DblClick Click\", got \"$events\""
    events=$(grep -v '^loaded$' "$E2E_OUT/disabled.out" | paste -sd' ')
    [ -z "$events" ] && e2e_pass "with Enabled False no click reaches the container" ||
      e2e_fail "expected no events with Enabled False, got \"$events\""
    ;;
  close | signals)
    probe=$1
    actions=("close")
    [ "$case" = signals ] && actions=("TERM" "INT")
    for action in "${actions[@]}"; do
      on_wayland "$action" "" "$probe"
      pid=$E2E_PID
      e2e_wait_for_line "$E2E_OUT/$action.out" '^Form_Load ran' 5 || e2e_fail "$action: not loaded"
      if [ "$action" = close ]; then
        # libdecor's close button: the title bar's last 24 pixels, above the client area's
        # right edge.
        read -r x y < <(origin) && sleep 0.3 &&
          xdotool mousemove --window "$output" $((x + 265 - 12)) $((y - 12)) click 1 ||
          e2e_fail "close: no window"
      else
        kill -"$action" "$pid"
      fi
      status=0
      e2e_wait_exit "$pid" 5 || status=$?
      if [ "$status" -eq 0 ] && grep -q '^Form_Unload ran; live drawing objects: 0' "$E2E_OUT/$action.out"; then
        e2e_pass "$action: Form_Unload runs, nothing left, status 0"
      else
        e2e_fail "$action: status $status; stdout: $(paste -sd' ' "$E2E_OUT/$action.out"); stderr: $(cat "$E2E_OUT/$action.err")"
      fi
    done
    ;;
  stop-signals)
    orvanta=$1
    for sig in TERM INT; do
      on_wayland "burst-$sig" "" "$orvanta"
      pid=$E2E_PID
      origin >/dev/null || e2e_fail "burst-$sig: no window"
      for _ in $(seq 200); do kill -"$sig" "$pid" 2>/dev/null || break; done
      status=0
      e2e_wait_exit "$pid" 5 || status=$?
      [ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/burst-$sig.err" ] &&
        e2e_pass "200 SIG$sig in a burst: one close, status 0, nothing printed" ||
        e2e_fail "200 SIG$sig in a burst: expected status 0 and silence, got $status: $(cat "$E2E_OUT/burst-$sig.err")"
    done
    # A compositor that accepts the connection and never answers.
    e2e_silent_socket "$runtime/silent"
    for run in TERM:143 INT:130; do
      sig=${run%:*} expected=${run#*:}
      e2e_start "silent-$sig" env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=silent "$orvanta"
      pid=$E2E_PID
      sleep 0.5
      if ! _e2e_running "$pid"; then
        e2e_fail "a silent compositor: expected the program to be stuck connecting; stderr: $(cat "$E2E_OUT/silent-$sig.err")"
        continue
      fi
      kill -"$sig" "$pid"
      status=0
      e2e_wait_exit "$pid" 2 || status=$?
      [ "$status" -eq "$expected" ] &&
        e2e_pass "a compositor that never answers: SIG$sig ends it at once, status $status" ||
        e2e_fail "a compositor that never answers: expected status $expected within 2 s of SIG$sig, got $status"
    done
    kill "$E2E_SILENT_PID" 2>/dev/null
    wait "$E2E_SILENT_PID" 2>/dev/null
    ;;
  lost)
    orvanta=$1
    on_wayland lost "" "$orvanta"
    pid=$E2E_PID
    sleep 1
    kill -KILL "$weston_pid"
    wait "$weston_pid" 2>/dev/null
    weston_pid=
    status=0
    e2e_wait_exit "$pid" 5 || status=$?
    lines=$(wc -l <"$E2E_OUT/lost.err")
    if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] &&
      grep -q '^orvanta: lost the display: .*(orvanta-test)$' "$E2E_OUT/lost.err"; then
      e2e_pass "weston gone: one line naming the display, status 1"
    else
      e2e_fail "weston gone: status $status, stderr: $(cat "$E2E_OUT/lost.err")"
    fi
    ;;
  *)
    e2e_fail "unknown case $case"
    ;;
esac
e2e_finish
