#!/usr/bin/env bash
# The program's choices on a real display, at a frozen time of day: every option's bad values
# refused with one line and nothing saved; --zoom's window exactly the usual picture with each
# pixel a block; a format without seconds; the window and its choices saved on close and
# restored at the next start, options overriding and saved too; --defaults saving nothing;
# on X11 the window placed with --position and back where it was closed, on Wayland one line
# for what the compositor does not allow. Run under with-xvfb.sh, or on weston through
# `wayland.sh script`:
#
#   choices.sh ORVANTA SNAPSHOT
set -uo pipefail

orvanta=$1
snapshot=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

wayland=
[ -n "${E2E_WESTON_OUTPUT:-}" ] && wayland=1
export XDG_CONFIG_HOME=$E2E_OUT/choices-config
rm -rf "$XDG_CONFIG_HOME"
saved=$XDG_CONFIG_HOME/orvanta/Orvanta.json

# A saved entry: the window's field, or the clock's property KEY ("" when not stored).
field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], ""))' "$saved" "$1" 2>/dev/null; }
property() {
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(next((p["Value"] for c in d["Controls"] for p in c["Properties"] if p["Key"] == sys.argv[2]), ""))' \
    "$saved" "$1" 2>/dev/null
}

# --- bad values: one line naming the option and the value, status 2, nothing saved ---------
while IFS='|' read -r option value; do
  err=$("${E2E_RUN[@]}" "$orvanta" "$option=$value" 2>&1 >/dev/null)
  status=$?
  first=$(head -1 <<<"$err")
  if [ "$status" = 2 ] && [ "$(wc -l <<<"$err")" = 2 ] &&
    [[ $first == "orvanta: invalid argument '$value' for '$option': "* ]] &&
    [ "$(tail -1 <<<"$err")" = "Try 'orvanta --help' for more information." ]; then
    e2e_pass "$option=$value: \"$first\", status 2"
  else
    e2e_fail "$option=$value: status $status: $err"
  fi
done <<'TABLE'
--format|%H:%Q
--format|%
--zone|Mars/Base
--zone|../../../etc/passwd
--zoom|0
--zoom|17
--zoom|two
--foreground|red
--background|#12345
--blink-colon|2
--on-top|maybe
--position|10
--position|1,2,3
--position|99999,0
TABLE
[ ! -e "$XDG_CONFIG_HOME" ] && e2e_pass "a bad value saves nothing" ||
  e2e_fail "a bad value left $(find "$XDG_CONFIG_HOME")"

# --- the window at the frozen time ------------------------------------------------------------
"$snapshot" --time 10:30:59 --out "$E2E_OUT/expected-zoom-1.png" || e2e_fail "orvanta-snapshot failed"
"$snapshot" --text 10:30 --out "$E2E_OUT/expected-no-seconds.png" || e2e_fail "orvanta-snapshot failed"
convert "$E2E_OUT/expected-zoom-1.png" -sample 200% "$E2E_OUT/expected-zoom-2.png"
# libfaketime itself, not the faketime wrapper, so that SIGTERM reaches the program.
frozen=(env LD_PRELOAD="$(e2e_libfaketime)" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1)

# run NAME EXPECTED ARGS...: starts orvanta with ARGS, checks its picture is EXPECTED, keeps
# where its window is in $E2E_OUT/NAME.at (X11), closes it; fails the check when not.
run() {
  local name=$1 expected=$2 window status
  shift 2
  e2e_start "$name" "${frozen[@]}" "$orvanta" "$@"
  local pid=$E2E_PID
  if ! window=$(e2e_wait_for_window Orvanta 10); then
    e2e_fail "$name: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill "$pid" 2>/dev/null
    return 1
  fi
  e2e_expect_window_image "$window" "$expected" "$E2E_OUT/$name.png" 5 ||
    e2e_fail "$name: the window is not $expected"
  if [ -n "$wayland" ]; then
    kill -TERM "$pid"  # as the close button does (which a zoomed window puts off weston's output)
  else
    xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }' >"$E2E_OUT/$name.at"
    e2e_close_window "$window"
  fi
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  [ "$status" = 0 ] || e2e_fail "$name: exit status $status; stderr: $(cat "$E2E_OUT/$name.err")"
}
quiet() {  # quiet NAME: it printed nothing, or the check fails
  [ ! -s "$E2E_OUT/$1.err" ] && return 0
  e2e_fail "$1 printed: $(cat "$E2E_OUT/$1.err")"
  return 1
}

run zoom-2 "$E2E_OUT/expected-zoom-2.png" --zoom=2 && quiet zoom-2 &&
  e2e_pass "--zoom=2: the window is 530 x 224, the usual picture with each pixel a 2 x 2 block"
[ "$(property Zoom)" = 2 ] && e2e_pass "closing saves the zoom in $saved" ||
  e2e_fail "no Zoom 2 in $saved: $(cat "$saved" 2>&1)"
if [ -n "$wayland" ]; then
  [ -z "$(field Left)" ] && [ "$(field StartUpPosition)" = 2 ] &&
    e2e_pass "on Wayland no position is saved" || e2e_fail "a position was saved on Wayland: $(cat "$saved")"
else
  [ "$(field StartUpPosition)" = 0 ] && [ -n "$(field Left)" ] &&
    e2e_pass "the window's place is saved: Left $(field Left), Top $(field Top)" ||
    e2e_fail "no place saved: $(cat "$saved")"
fi

run restored "$E2E_OUT/expected-zoom-2.png" && quiet restored &&
  e2e_pass "the next start without options restores the zoomed window"
if [ -z "$wayland" ]; then
  [ "$(cat "$E2E_OUT/restored.at")" = "$(cat "$E2E_OUT/zoom-2.at")" ] &&
    e2e_pass "the restored window is where it was closed, at $(cat "$E2E_OUT/restored.at")" ||
    e2e_fail "closed at $(cat "$E2E_OUT/zoom-2.at"), restored at $(cat "$E2E_OUT/restored.at")"
fi

cp "$saved" "$E2E_OUT/before-defaults.json"
run defaults "$E2E_OUT/expected-zoom-1.png" --defaults && quiet defaults &&
  cmp -s "$saved" "$E2E_OUT/before-defaults.json" &&
  e2e_pass "--defaults opens the built-in window and saves nothing" ||
  e2e_fail "--defaults: the saved window changed: $(diff "$E2E_OUT/before-defaults.json" "$saved")"

run no-seconds "$E2E_OUT/expected-no-seconds.png" --zoom=1 --24-hour --no-seconds && quiet no-seconds &&
  [ "$(property Format)" = "%H:%M" ] && [ -z "$(property Zoom)" ] &&
  e2e_pass "--zoom=1 --24-hour --no-seconds override the saved zoom, show 10:30 and are saved" ||
  e2e_fail "--24-hour --no-seconds: Format \"$(property Format)\", Zoom \"$(property Zoom)\""

if [ -n "$wayland" ]; then
  run wayland-limits "$E2E_OUT/expected-no-seconds.png" --on-top --position=10,20
  if [ "$(wc -l <"$E2E_OUT/wayland-limits.err")" = 2 ] &&
    grep -q '^orvanta: --on-top: ' "$E2E_OUT/wayland-limits.err" &&
    grep -q '^orvanta: --position: ' "$E2E_OUT/wayland-limits.err"; then
    e2e_pass "on Wayland --on-top and --position are one line each, and the window opens: $(tr '\n' ' ' <"$E2E_OUT/wayland-limits.err")"
    [ -z "$(field Left)" ] && e2e_pass "nor is --position saved there" || e2e_fail "--position saved on Wayland: $(cat "$saved")"
  else
    e2e_fail "on Wayland --on-top --position printed: $(cat "$E2E_OUT/wayland-limits.err")"
  fi
else
  run placed "$E2E_OUT/expected-no-seconds.png" --position=123,45 && quiet placed &&
    [ "$(cat "$E2E_OUT/placed.at")" = 123,45 ] && [ "$(field Left)" = $((123 * 15)) ] &&
    e2e_pass "--position=123,45 opens the window there and saves it" ||
    e2e_fail "--position=123,45: at $(cat "$E2E_OUT/placed.at"), saved Left $(field Left)"
fi

# --- a saved window that cannot be used: set aside with one line, the built-in one opens -------
damage() {  # damage WHAT: the saved window made unusable that way
  case $1 in
    not-json) printf '{"Form": "FormOrvanta",' >"$saved" ;;
    unknown-zone)  # a clock's property the clock cannot take
      python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
d["Controls"][0]["Properties"].append({"Key": "TimeZone", "Type": "text", "Value": "Mars/Base"})
json.dump(d, open(sys.argv[2], "w"))' "$E2E_OUT/before-defaults.json" "$saved" ;;
    no-clock) sed 's/"LCD1"/"LCD2"/' "$E2E_OUT/before-defaults.json" >"$saved" ;;
  esac
}
for what in not-json unknown-zone no-clock; do
  rm -f "$saved".damaged*
  damage "$what"
  run "damaged-$what" "$E2E_OUT/expected-zoom-1.png"
  err=$(cat "$E2E_OUT/damaged-$what.err")
  [ -f "$saved.damaged" ] && [[ $err == "orvanta: $saved could not be read and is set aside as $saved.damaged: "* ]] &&
    [ "$(wc -l <<<"$err")" = 1 ] && e2e_pass "a saved window, $what: \"$err\"" ||
    e2e_fail "a saved window, $what: $err; $(ls "${saved%/*}")"
done

# --- a saved window kept as a link, made read-only, or saved by another instance meanwhile ----
rm -f "$saved"*
cp "$E2E_OUT/before-defaults.json" "$E2E_OUT/dotfiles.json"
ln -s "$E2E_OUT/dotfiles.json" "$saved"
convert "$E2E_OUT/expected-zoom-2.png" -fill '#102030' -opaque '#80B800' "$E2E_OUT/expected-navy.png"
run linked "$E2E_OUT/expected-navy.png" --background=#102030 && quiet linked &&
  [ -L "$saved" ] && grep -q '"0x00302010"' "$E2E_OUT/dotfiles.json" &&
  e2e_pass "a saved window kept as a link is saved through it, and stays a link" ||
  e2e_fail "the link: $(ls -l "$saved"), $(grep -A2 BackColor "$E2E_OUT/dotfiles.json")"
rm -f "$saved"
cp "$E2E_OUT/before-defaults.json" "$saved"
chmod 444 "$saved"
run read-only "$E2E_OUT/expected-zoom-2.png"
[ "$(cat "$E2E_OUT/read-only.err")" = "orvanta: cannot save FormOrvanta to $saved: $saved is read-only" ] &&
  cmp -s "$saved" "$E2E_OUT/before-defaults.json" &&
  e2e_pass "a read-only saved window is read, left as it is, with one line: $(cat "$E2E_OUT/read-only.err")" ||
  e2e_fail "read-only: $(cat "$E2E_OUT/read-only.err")"
chmod 644 "$saved"
# Two at once: the one closed last is saved, saying it replaced the other's.
e2e_start first "${frozen[@]}" "$orvanta" --zoom=1
first=$E2E_PID
e2e_wait_for_window Orvanta 10 >/dev/null
e2e_start second "${frozen[@]}" "$orvanta" --zoom=2
second=$E2E_PID
sleep 1
kill -TERM "$second" && e2e_wait_exit "$second" 5 && kill -TERM "$first" && e2e_wait_exit "$first" 5
[ ! -s "$E2E_OUT/second.err" ] &&
  [ "$(cat "$E2E_OUT/first.err")" = "orvanta: $saved was changed by another program since this window read it; that change is replaced by this window, closed last" ] &&
  [ -z "$(property Zoom)" ] && e2e_pass "of two at once the one closed last is saved, with one line" ||
  e2e_fail "two at once: \"$(cat "$E2E_OUT/second.err")\", \"$(cat "$E2E_OUT/first.err")\", Zoom \"$(property Zoom)\""

e2e_finish
