#!/usr/bin/env bash
# The real program read by a real AT-SPI client (pyatspi), on a private session bus with
# at-spi2-core's bus launcher and registry: the application under the registry, its frame
# "Orvanta", the clock's text as the screen shows it, its extents, its states, its change
# events as the seconds change, its click action; and no D-Bus library mapped where no bus
# is, accessibility is off, or the bus says nothing or goes away, the clock running on.
# Run under with-xvfb.sh, or under `wayland.sh script` for weston:
#
#   accessibility.sh ORVANTA SNAPSHOT CLICK_PROBE
#
# On weston 10 libdecor's cairo plugin draws the title bar; it maps libdbus and libsystemd
# itself and asks the session bus for the cursor settings, waiting without a timeout: there
# the checks of the maps are left out, and a silent bus is tried as the accessibility bus
# only.
set -uo pipefail

orvanta=$1
snapshot=$2
click_probe=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# shellcheck source=atspi_session.sh
. "$here/atspi_session.sh"
preload=$(e2e_libfaketime) || { e2e_fail "libfaketime.so.1 not found (package libfaketime)"; e2e_finish; }

program_pid=
ATSPI_ALSO_STOP="program_pid E2E_SILENT_PID"
atspi_session_start "$E2E_OUT/session.log" || { e2e_fail "no session"; e2e_finish; }
session=$ATSPI_DIR
enable() { atspi_enable "$1" || e2e_fail "IsEnabled could not be set"; }

# D-Bus libraries in a process's maps.
dbus_maps() { grep -cE 'libsystemd|libdbus' "/proc/$1/maps"; }
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
start() {  # start NAME ENV... -- ARGS...: the program with the environment given
  local name=$1
  shift
  e2e_start "$name" env "$@"
  program_pid=$E2E_PID
  window=$(e2e_wait_for_window "${title:-Orvanta}" 10) || { e2e_fail "$name: no window"; return 1; }
}
finish() {  # the window closed as a window manager asks: status 0 within 5 s
  local status=0
  e2e_close_window "$window"
  e2e_wait_exit "$program_pid" 5 || status=$?
  program_pid=
  [ "$status" -eq 0 ] || e2e_fail "$1: exit status $status after the close"
}
# Until the D-Bus library leaves the process (the bridge gave up), up to 30 s.
wait_unmapped() {
  local _
  for _ in $(seq 300); do
    [ "$(dbus_maps "$1")" -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}
# The clock still runs: the window's picture changes within 3 s.
still_ticking() {
  e2e_screenshot "$window" "$E2E_OUT/$1-a.png" || return 1
  local _
  for _ in $(seq 30); do
    sleep 0.1
    e2e_screenshot "$window" "$E2E_OUT/$1-b.png" || return 1
    _e2e_same "$E2E_OUT/$1-a.png" "$E2E_OUT/$1-b.png" || return 0
  done
  return 1
}

wayland=${E2E_WESTON_OUTPUT:+1}
frozen=(LD_PRELOAD="$preload" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1)
"$snapshot" --time 10:30:59 --out "$E2E_OUT/expected.png" || e2e_fail "orvanta-snapshot failed"
size=$(identify -format '%w %h' "$E2E_OUT/expected.png")

# No bus at all: nothing of D-Bus is loaded.
empty=$session/empty
mkdir -m 700 "$empty"
if [ -z "$wayland" ] && start no-bus -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$empty" \
    "$orvanta"; then
  maps=$(dbus_maps "$program_pid")
  [ "$maps" -eq 0 ] && e2e_pass "without a bus no D-Bus library is mapped, $(threads "$program_pid") thread(s)" ||
    e2e_fail "without a bus $maps D-Bus mappings: $(grep -E 'libsystemd|libdbus' "/proc/$program_pid/maps")"
  finish no-bus
fi

# Accessibility off: the program asks, is told no, and unloads what it asked with.
enable false
if start off "$orvanta"; then
  if [ -z "$wayland" ]; then
    wait_unmapped "$program_pid" && e2e_pass "with accessibility off the D-Bus library is unloaded" ||
      e2e_fail "with accessibility off the D-Bus library stays mapped"
  else
    sleep 1  # time to ask and be told no
  fi
  atspi_client apps >"$E2E_OUT/off-apps.txt" 2>"$E2E_OUT/off-apps.err"
  ! grep -qx orvanta "$E2E_OUT/off-apps.txt" && e2e_pass "with accessibility off it is not under the registry" ||
    e2e_fail "with accessibility off it is under the registry"
  finish off
fi

# Accessibility on, the time standing still at 10:30:59.
enable true
if start on "${frozen[@]}" "$orvanta"; then
  e2e_expect_window_image "$window" "$E2E_OUT/expected.png" "$E2E_OUT/on.png" 5 ||
    e2e_fail "the window does not show 10:30:59"
  atspi_client read orvanta >"$E2E_OUT/on.txt" 2>"$E2E_OUT/on-client.err" ||
    e2e_fail "the client could not read the program: $(tail -1 "$E2E_OUT/on-client.err")"
  read -r w h <<<"$size"
  if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then
    x=0 y=0  # a Wayland client is not told where its window is: window coordinates
  else
    IFS=, read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position:/ { print $2 }')
  fi
  # LCD1 is at 120 twips, 8 pixels at 96 DPI, and 249 x 33 pixels.
  for line in \
      "app orvanta" \
      "frame Orvanta frame screen $x $y $w $h window 0 0 $w $h" \
      "control 10:30:59 label text 10:30:59 screen $((x + 8)) $((y + 8)) 249 33 window 8 8 249 33 states enabled,sensitive,showing,visible actions click description -"; do
    grep -qxF "$line" "$E2E_OUT/on.txt" && e2e_pass "the client reads \"$line\"" ||
      e2e_fail "expected \"$line\" in: $(cat "$E2E_OUT/on.txt")"
  done
  [ "$(threads "$program_pid")" -eq 1 ] && e2e_pass "one thread with the bridge" ||
    e2e_fail "$(threads "$program_pid") threads with the bridge"
  finish on
fi

# The clock running: a text-changed event as each second changes, its text the new time.
# (How often a change may be told is tests/a11y's: here the times are the client's, which a
# loaded machine may bunch.)
if start events "$orvanta"; then
  atspi_client events orvanta 4.5 >"$E2E_OUT/events.txt" 2>"$E2E_OUT/events.err"
  count=$(wc -l <"$E2E_OUT/events.txt")
  texts=$(awk '{ print $2 }' "$E2E_OUT/events.txt" | sort -u | wc -l)
  if [ "$count" -ge 2 ] && [ "$count" -le 6 ] && [ "$texts" -eq "$count" ] &&
      awk '{ exit !($2 ~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/) }' "$E2E_OUT/events.txt"; then
    e2e_pass "$count text-changed events in 4.5 s, each a new time: $(awk '{ print $2 }' "$E2E_OUT/events.txt" | paste -sd' ')"
  else
    e2e_fail "expected 2 to 6 events, each of another time, got: $(paste -sd' ' "$E2E_OUT/events.txt")"
  fi
  finish events
fi

# The click action reaches the container as Click; a disabled control offers none. The
# test window's clock has an accessible name and description of its own.
title=Clicks
if start click "$click_probe"; then
  e2e_wait_for_line "$E2E_OUT/click.out" '^loaded$' 5 &&
    atspi_client click click_probe >"$E2E_OUT/click-result.txt" 2>"$E2E_OUT/click-client.err"
  e2e_wait_for_line "$E2E_OUT/click.out" '^Click$' 10 && e2e_pass "the action clicks: the container's Click ran" ||
    e2e_fail "the action did not click: $(cat "$E2E_OUT/click-result.txt" "$E2E_OUT/click-client.err")"
  finish click
fi
if start click-disabled "$click_probe" --disabled; then
  atspi_client read click_probe >"$E2E_OUT/disabled.txt" 2>"$E2E_OUT/disabled.err"
  grep -qE '^control Click_clock label text [0-9:]+ .* states showing,visible actions - description Takes_clicks$' \
    "$E2E_OUT/disabled.txt" &&
    e2e_pass "a disabled control is not enabled, offers no action; its stored name and description are read" ||
    e2e_fail "disabled: $(cat "$E2E_OUT/disabled.txt" "$E2E_OUT/disabled.err")"
  finish click-disabled
fi
title=

# On X11, the bus the launcher publishes on the root window (AT_SPI_BUS) is found with no
# session bus to ask.
if [ -z "${E2E_WESTON_OUTPUT:-}" ]; then
  address=$(atspi_client address)
  xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
  if start root-property -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$empty" "$orvanta"; then
    atspi_client read orvanta 10 >"$E2E_OUT/root-property.txt" 2>&1 &&
      e2e_pass "the bus named by the root window's AT_SPI_BUS is found without a session bus" ||
      e2e_fail "root property: $(cat "$E2E_OUT/root-property.txt")"
    finish root-property
  fi
  xprop -root -remove AT_SPI_BUS
fi

# The accessibility bus going away under it: it goes on without, and unloads D-Bus.
if start bus-gone "$orvanta"; then
  atspi_client read orvanta >/dev/null 2>&1 || e2e_fail "bus-gone: not read"
  atspi_session_stop
  unloaded=", D-Bus unloaded"
  [ -z "$wayland" ] || unloaded=
  { [ -n "$wayland" ] || wait_unmapped "$program_pid"; } && still_ticking bus-gone &&
    e2e_pass "the accessibility bus gone: the clock runs on$unloaded" ||
    e2e_fail "after the accessibility bus went away the clock stopped or D-Bus stayed"
  finish bus-gone
fi

# Buses that accept and never answer, as the session bus and as the accessibility bus.
e2e_silent_socket "$session/silent"
runs=("silent-a11y:AT_SPI_BUS_ADDRESS")
[ -n "$wayland" ] || runs+=("silent-session:DBUS_SESSION_BUS_ADDRESS")
for run in "${runs[@]}"; do
  name=${run%%:*} variable=${run#*:}
  if start "$name" "$variable=unix:path=$session/silent" "$orvanta"; then
    still_ticking "$name" && e2e_pass "$name: a bus that never answers holds nothing up" ||
      e2e_fail "$name: the clock stopped"
    finish "$name"
  fi
done

e2e_finish
