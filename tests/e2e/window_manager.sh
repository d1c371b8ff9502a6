#!/usr/bin/env bash
# The program under a real window manager (openbox, which reparents windows into frames):
# --on-top is _NET_WM_STATE_ABOVE as the window manager keeps it, the window staying above one
# opened after it (and, without it, going under); --position puts the frame's corner there;
# a window moved by the window manager is saved where it was closed and opens there again.
# Run under with-xvfb.sh:
#
#   window_manager.sh ORVANTA
set -uo pipefail

orvanta=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"
export XDG_CONFIG_HOME=$E2E_OUT/wm-config
rm -rf "$XDG_CONFIG_HOME"
saved=$XDG_CONFIG_HOME/orvanta/Orvanta.json

command -v openbox >/dev/null || { e2e_fail "openbox is not installed (scripts/deps.sh)"; e2e_finish; }
setpriv --pdeathsig TERM openbox --config-file /dev/null >"$E2E_OUT/openbox.log" 2>&1 &
openbox_pid=$!
others=()
trap 'kill "${others[@]}" "$openbox_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# managed WINDOW: waits until the window manager has framed it; prints its frame's left and top.
managed() {
  local extents _
  for _ in $(seq 100); do
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = \([0-9]*\), [0-9]*, \([0-9]*\), .*/\1 \2/p')
    [ -n "$extents" ] && echo "$extents" && return 0
    sleep 0.05
  done
  return 1
}
# corner WINDOW: where the frame's top left corner is on the screen, X,Y.
corner() {
  local left top x y
  read -r left top < <(managed "$1") || return 1
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $4 }')
  echo "$((x - left)),$((y - top))"
}
topmost() {  # the window the window manager stacks above all, in decimal
  printf '%d\n' "$(xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }')"
}
close() {  # close NAME WINDOW PID
  local status=0
  e2e_close_window "$2"
  e2e_wait_exit "$3" 5 || status=$?
  [ "$status" = 0 ] || e2e_fail "$1: exit status $status"
  [ -s "$E2E_OUT/$1.err" ] && e2e_fail "$1 printed: $(cat "$E2E_OUT/$1.err")"
}

# --- on top, or not: a window opened after it goes above it only when it is not ----------
for run in "on-top:--on-top:above" "not-on-top:--on-top=no:under"; do
  IFS=: read -r name option expect <<<"$run"
  e2e_start "$name" "$orvanta" "$option" --position=200,100
  pid=$E2E_PID
  if ! window=$(e2e_wait_for_window Orvanta 10) || ! managed "$window" >/dev/null; then
    e2e_fail "$name: no managed window: $(cat "$E2E_OUT/$name.err")"
    kill "$pid" 2>/dev/null
    continue
  fi
  state=$(xprop -id "$window" _NET_WM_STATE)
  at=$(corner "$window")
  xlogo -geometry 300x300+150+50 &
  others+=($!)
  logo=$(xdotool search --sync --onlyvisible --class xlogo | head -1)
  managed "$logo" >/dev/null
  sleep 0.3
  top=$(topmost)
  if [ "$expect" = above ]; then
    [[ $state == *_NET_WM_STATE_ABOVE* ]] && [ "$top" = "$window" ] &&
      e2e_pass "--on-top: openbox keeps _NET_WM_STATE_ABOVE and the window above xlogo opened after it" ||
      e2e_fail "--on-top: $state; topmost $top, the window $window"
  else
    [[ $state != *_NET_WM_STATE_ABOVE* ]] && [ "$top" = "$logo" ] &&
      e2e_pass "--on-top=no: xlogo opened after it goes above it" ||
      e2e_fail "--on-top=no: $state; topmost $top, xlogo $logo"
  fi
  [ "$at" = 200,100 ] && e2e_pass "$name: --position=200,100 puts the frame's corner at 200,100" ||
    e2e_fail "$name: the frame's corner is at $at, not 200,100"
  kill "${others[-1]}" 2>/dev/null
  close "$name" "$window" "$pid"
done
grep -q '"OnTop"' "$saved" && e2e_fail "--on-top=no left OnTop saved: $(cat "$saved")" ||
  e2e_pass "--on-top=no is saved as not on top"

# --- moved by the window manager, saved where it was closed, opened there again ----------------
e2e_start moved "$orvanta"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10) && managed "$window" >/dev/null; then
  xdotool windowmove "$window" 321 234
  sleep 0.5
  moved=$(corner "$window")
  close moved "$window" "$pid"
  e2e_start back "$orvanta"
  pid=$E2E_PID
  if window=$(e2e_wait_for_window Orvanta 10) && managed "$window" >/dev/null; then
    back=$(corner "$window")
    [ "$back" = "$moved" ] && [ "$moved" != 200,100 ] &&
      e2e_pass "moved to $moved, closed and started again: it opens at $back" ||
      e2e_fail "moved to $moved (from 200,100), it opens at $back; saved: $(grep -E '"(Left|Top)"' "$saved")"
    close back "$window" "$pid"
  else
    e2e_fail "no window at the second start: $(cat "$E2E_OUT/back.err")"
  fi
else
  e2e_fail "no managed window: $(cat "$E2E_OUT/moved.err")"
fi

e2e_finish
