#!/usr/bin/env bash
# The Windows program and test programs under Wine, on the X server of with-xvfb.sh:
#
#   with-xvfb.sh -- tests/windows/run.sh BUILD_WINDOWS BUILD
#
# BUILD_WINDOWS is the cross build (scripts/build-windows), BUILD the Linux build, whose
# orvanta-snapshot renders the expected window and whose wm_delete_window closes it.
# One fresh Wine prefix serves the whole run: its wineserver is started first and killed at
# the end; every program's output goes to a file (Wine's service processes would hold a pipe
# open past the command). ORVANTA_DIFFERENCE_SEQUENCES (default 2000) and
# ORVANTA_DIFFERENCE_SEED (default 1) set the difference test's random call sequences; its
# time limit grows with them (limits.sh).
set -uo pipefail

win=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../e2e/lib.sh
. "$root/tests/e2e/lib.sh"
export ORVANTA_WM_DELETE_WINDOW=$linux/tests/e2e/wm_delete_window
echo "output in $E2E_OUT"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The clock's tests want the time of day to stand still and the timers to run; Wine must
# see its prefix's files with their real times, or it rebuilds the prefix.
export NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

wineserver -p
if ! wineboot -i >"$E2E_OUT/wineboot.out" 2>&1; then
  e2e_fail "wineboot could not make a prefix: $(tail -3 "$E2E_OUT/wineboot.out")"
  e2e_finish
fi
wine_reg() { wine reg add "$@" /f >>"$E2E_OUT/reg.out" 2>&1; }
# The desktop colours our raster layer's system-colour table starts with: Wine's own theme,
# whose button face is another grey, is switched off.
wine_reg 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0
wine_reg 'HKCU\Control Panel\Colors' /v ButtonFace /t REG_SZ /d '240 240 240'
# The colours are read when the prefix's desktop starts: start it again.
wineserver -k
wineserver -p

# wine_run and each test program's time limit.
# shellcheck source=limits.sh
. "$here/limits.sh"

# --- the resources -------------------------------------------------------------------------
if /usr/bin/python3 "$here/check_resources.py" "$win/app/orvanta.exe" \
  "$root/app/resources/orvanta.ico" $(cat "$win/version.txt") >"$E2E_OUT/resources.out" 2>&1; then
  e2e_pass "the version block and icon group read back from orvanta.exe"
else
  e2e_fail "the resources of orvanta.exe: $(grep -v '^ok' "$E2E_OUT/resources.out")"
fi

# --- unit tests ------------------------------------------------------------------------------
for t in "$win"/tests/windows/*_tests.exe; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .exe)
  if wine_run "$name" "$(wine_limit "$name")" wine "$t" --gtest_brief=1; then
    e2e_pass "$name: $(grep -E '^\[  PASSED  \]' "$E2E_OUT/$name.out")"
  elif [ -n "$WINE_KILLED" ]; then
    failed=$(grep -E '^\[  FAILED  \]' "$E2E_OUT/$name.out" | head -20)
    e2e_fail "$WINE_KILLED${failed:+: $failed}"
  else
    e2e_fail "$name failed: $(grep -E '^\[  FAILED  \]' "$E2E_OUT/$name.out" | head -20)"
  fi
done

# --- saving a definition through the platform's replacing move --------------------------
# A named zone needs the ICU of Windows 10 version 1903 and later (icu.dll); without it (Wine)
# every named zone is a bad value, saying so, and the user's zone still works.
if wine_run zones 60 wine "$win/tests/windows/zone_probe.exe" Asia/Tokyo Mars/Olympus_Mons; then
  zones=$(tr -d '\r' <"$E2E_OUT/zones.out" | paste -sd,)
  without="bad: named time zones need Windows 10 version 1903 or later (icu.dll)"
  case "$zones" in
    "user "[0-2][0-9]:[0-5][0-9]",Asia/Tokyo 21:00,Mars/Olympus_Mons bad: no such zone in the zone database" |\
      "user "[0-2][0-9]:[0-5][0-9]",Asia/Tokyo $without,Mars/Olympus_Mons $without")
      e2e_pass "named zones: $zones" ;;
    *) e2e_fail "named zones: $zones; $(cat "$E2E_OUT/zones.err")" ;;
  esac
else
  e2e_fail "zone_probe: $(cat "$E2E_OUT/zones.err")"
fi

saved=$E2E_OUT/saved/FormOrvanta.json
mkdir -p "$(dirname "$saved")"
echo old >"$saved"
if wine_run save 60 wine "$win/tests/windows/save_probe.exe" "$(winepath -w "$saved")" &&
  grep -q '"Key": "Alignment"' "$saved" && [ "$(find "$(dirname "$saved")" -type f | wc -l)" -eq 1 ]; then
  e2e_pass "saving replaces the definition whole and leaves no temporary file"
else
  e2e_fail "saving: $(cat "$E2E_OUT/save.err"), files: $(ls "$(dirname "$saved")")"
fi
if wine_run save-fails 60 wine "$win/tests/windows/save_probe.exe" 'Z:\no\such\folder\x.json'; then
  e2e_fail "saving into a folder that does not exist succeeded"
else
  grep -q '^cannot save FormOrvanta to ' "$E2E_OUT/save-fails.err" &&
    e2e_pass "saving into a missing folder fails with: $(cat "$E2E_OUT/save-fails.err")" ||
    e2e_fail "saving into a missing folder: $(cat "$E2E_OUT/save-fails.err")"
fi

# A read-only file (the Linux mode 0444 is the platform's read-only attribute) is refused with
# one line and left as it was.
read_only=$E2E_OUT/saved/read-only.json
echo old >"$read_only"
chmod 444 "$read_only"
if wine_run save-read-only 60 wine "$win/tests/windows/save_probe.exe" "$(winepath -w "$read_only")"; then
  e2e_fail "saving over a read-only file succeeded"
else
  line="cannot save FormOrvanta to $(winepath -w "$read_only"): $(winepath -w "$read_only") is read-only"
  [ "$(tr -d '\r' <"$E2E_OUT/save-read-only.err")" = "$line" ] && [ "$(cat "$read_only")" = old ] &&
    [ "$(find "$(dirname "$read_only")" -type f | wc -l)" -eq 2 ] &&
    e2e_pass "saving over a read-only file fails with: $line; the file is as it was" ||
    e2e_fail "saving over a read-only file: expected \"$line\", got: $(cat "$E2E_OUT/save-read-only.err"); files: $(ls "$(dirname "$read_only")")"
fi

# --- clicks through the platform's messages ------------------------------------------------
clicks() {  # clicks NAME ARGS...: a click, a double click, the close; events in NAME.events
  local name=$1 window status
  shift
  e2e_start "$name" wine "$win/tests/windows/click_probe.exe" "$@"
  local pid=$E2E_PID
  if window=$(e2e_wait_for_window Clicks 30) && e2e_wait_for_line "$E2E_OUT/$name.out" '^loaded' 10; then
    xdotool mousemove --window "$window" 100 20 click 1
    sleep 0.7  # past the double-click time
    xdotool mousemove --window "$window" 100 20 click --repeat 2 --delay 60 1
    sleep 0.7
    e2e_close_window "$window"
  else
    e2e_fail "$name: no window: $(cat "$E2E_OUT/$name.err")"
    kill "$pid" 2>/dev/null
  fi
  status=0
  e2e_wait_exit "$pid" 15 || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$name: exit status $status"
  tr -d '\r' <"$E2E_OUT/$name.out" | grep -v '^loaded$' | paste -sd' ' >"$E2E_OUT/$name.events"
}
clicks clicks-enabled
events=$(cat "$E2E_OUT/clicks-enabled.events")
[ "$events" = "Click Click DblClick" ] &&
  e2e_pass "a click gives Click; a double click gives Click, then DblClick" ||
  e2e_fail "expected \"Click Click DblClick\", got \"$events\""
clicks clicks-disabled --disabled
events=$(cat "$E2E_OUT/clicks-disabled.events")
[ -z "$events" ] && e2e_pass "with Enabled False no click reaches the container" ||
  e2e_fail "expected no events with Enabled False, got \"$events\""

# --- the window, at the usual and a higher density -----------------------------------------
for dpi in 96 120; do
  wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  # The text the platform's regional format gives at the frozen time, drawn headless.
  wine_run "time-$dpi" 60 env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' wine "$win/tests/windows/time_text_probe.exe"
  text=$(tr -d '\r' <"$E2E_OUT/time-$dpi.out")
  [ -n "$text" ] || e2e_fail "no time text at $dpi DPI: $(cat "$E2E_OUT/time-$dpi.err")"
  expected=$E2E_OUT/expected-$dpi.png
  "$linux/app/orvanta-snapshot" --text "$text" --dpi "$dpi" --out "$expected" ||
    e2e_fail "orvanta-snapshot failed"

  e2e_start "orvanta-$dpi" env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' wine "$win/app/orvanta.exe"
  pid=$E2E_PID
  if window=$(e2e_wait_for_window Orvanta 30); then
    want=$(identify -format '%wx%h' "$expected")
    # What the platform tells the X server of the frame and the icon.
    xprop -id "$window" >"$E2E_OUT/xprop-$dpi.txt" 2>&1
    hints=$(grep -A5 '^WM_NORMAL_HINTS' "$E2E_OUT/xprop-$dpi.txt")
    functions=$(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x[0-9a-f]*, \(0x[0-9a-f]*\),.*/\1/p' "$E2E_OUT/xprop-$dpi.txt")
    if grep -q "minimum size: ${want/x/ by }" <<<"$hints" && grep -q "maximum size: ${want/x/ by }" <<<"$hints" &&
      [ -n "$functions" ] && [ $((functions & 0x12)) -eq 0 ] && [ $((functions & 0x20)) -ne 0 ]; then
      e2e_pass "a fixed frame: no resizing, no maximising, a close button"
    else
      e2e_fail "expected a fixed frame with a close button: functions ${functions:-none}, $hints"
    fi
    # The system's icon sizes grow with its DPI: 32 and 16 pixels at 96.
    big=$((32 * dpi / 96)) small=$((16 * dpi / 96))
    grep -q "Icon ($big x $big):" "$E2E_OUT/xprop-$dpi.txt" &&
      grep -q "Icon ($small x $small):" "$E2E_OUT/xprop-$dpi.txt" &&
      e2e_pass "the window's icons come from icon group 1 at $big and $small pixels" ||
      e2e_fail "the window has no $big x $big and $small x $small icons: $(grep 'Icon (' "$E2E_OUT/xprop-$dpi.txt")"
    size=$(e2e_window_size "$window")
    [ "$size" = "$want" ] && e2e_pass "the client area is $size at $dpi DPI" ||
      e2e_fail "expected a $want client area at $dpi DPI, got $size"
    if e2e_expect_window_image "$window" "$expected" "$E2E_OUT/actual-$dpi.png" 10; then
      e2e_pass "the window shows \"$text\" pixel for pixel as the headless rendering at $dpi DPI"
    else
      e2e_fail "the window differs from the headless rendering of \"$text\" at $dpi DPI"
    fi
    e2e_close_window "$window"
    status=0
    e2e_wait_exit "$pid" 15 || status=$?
    [ "$status" -eq 0 ] && e2e_pass "WM_DELETE_WINDOW ends it with status 0" ||
      e2e_fail "after WM_DELETE_WINDOW expected status 0, got $status"
  else
    kill "$pid" 2>/dev/null
    e2e_wait_exit "$pid" 5 >/dev/null 2>&1
    e2e_fail "no window at $dpi DPI: $(cat "$E2E_OUT/orvanta-$dpi.err")"
  fi
  [ -s "$E2E_OUT/orvanta-$dpi.err" ] && e2e_fail "orvanta.exe wrote: $(cat "$E2E_OUT/orvanta-$dpi.err")"
done

# --- a second instance cascades -------------------------------------------------------------
wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96
corner() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }'; }
e2e_start cascade-first wine "$win/app/orvanta.exe"
first_pid=$E2E_PID
if first=$(e2e_wait_for_window Orvanta 30); then
  e2e_start cascade-second wine "$win/app/orvanta.exe"
  second_pid=$E2E_PID
  second=""
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null); do
      [ "$id" != "$first" ] && second=$id
    done
    [ -n "$second" ] && break
    sleep 0.1
  done
  if [ -n "$second" ]; then
    read -r x1 y1 <<<"$(corner "$first")"
    read -r x2 y2 <<<"$(corner "$second")"
    [ $((x2 - x1)) -gt 0 ] && [ $((x2 - x1)) -eq $((y2 - y1)) ] &&
      e2e_pass "a second instance opens $((x2 - x1)) pixels down and right of the first" ||
      e2e_fail "the second instance opens at $x2,$y2, the first at $x1,$y1"
    e2e_close_window "$second"
  else
    e2e_fail "no second window: $(cat "$E2E_OUT/cascade-second.err")"
    kill "$second_pid" 2>/dev/null
  fi
  e2e_close_window "$first"
  e2e_wait_exit "$second_pid" 15 >/dev/null 2>&1
else
  e2e_fail "no window: $(cat "$E2E_OUT/cascade-first.err")"
  kill "$first_pid" 2>/dev/null
fi
e2e_wait_exit "$first_pid" 15 >/dev/null 2>&1

# --- what a screen reader reads -------------------------------------------------------------
# In-process (Wine answers no other process's query): two clocks at the frozen time, the
# second with a name and description of its own and disabled. Each child: name, value, role
# (41 static text), state (0x40 read-only, 0x1 unavailable), location from the client area's
# corner (120, 720, 3735 and 495 twips at 96 DPI), default action, description.
if wine_run accessible 60 env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' wine "$win/tests/windows/accessible_probe.exe"; then
  text=$(tr -d '\r' <"$E2E_OUT/time-96.out")
  printf '%s\n' "children 2" \
    "1|$text|$text|role 41|state 0x40|8,8 249x33|Click|-" \
    "2|Second clock|$text|role 41|state 0x41|8,48 249x33|-|Takes no clicks" \
    "clicks 1 (done, refused)" \
    "name changes 1 within the second, 2 after it, now 12:35" >"$E2E_OUT/accessible.expected"
  if diff <(tr -d '\r' <"$E2E_OUT/accessible.out") "$E2E_OUT/accessible.expected" >"$E2E_OUT/accessible.diff"; then
    e2e_pass "the window's accessible object: each clock named by its text \"$text\" or its own name, its place on screen, its click; a name change told at most once a second"
  else
    e2e_fail "the window's accessible object: $(cat "$E2E_OUT/accessible.diff")"
  fi
else
  e2e_fail "accessible_probe: $(cat "$E2E_OUT/accessible.err")"
fi

# --- system colours changed while it runs ---------------------------------------------------
e2e_start syscolors wine "$win/tests/windows/click_probe.exe" --button-face
pid=$E2E_PID
if window=$(e2e_wait_for_window Clicks 30) && e2e_wait_for_line "$E2E_OUT/syscolors.out" '^set' 10; then
  # Below the clock: the window's background, the button face.
  background() {
    import -silent -window "$window" png:- |
      convert - -format '%[fx:int(255*p{2,100}.r)],%[fx:int(255*p{2,100}.g)],%[fx:int(255*p{2,100}.b)]' info:
  }
  shown=""
  for _ in $(seq 50); do
    shown=$(background)
    [ "$shown" = "16,32,48" ] && break
    sleep 0.1
  done
  [ "$shown" = "16,32,48" ] &&
    e2e_pass "a new button face (WM_SYSCOLORCHANGE) is the window's background at once" ||
    e2e_fail "the background is $shown after the button face became 16,32,48"
  e2e_close_window "$window"
else
  e2e_fail "click_probe --button-face: $(cat "$E2E_OUT/syscolors.err")"
  kill "$pid" 2>/dev/null
fi
e2e_wait_exit "$pid" 15 >/dev/null 2>&1

# --- the command line ------------------------------------------------------------------------
exe=$win/app/orvanta.exe
wine_run version 60 wine "$exe" --version
[ $? = 0 ] && [ "$(head -1 "$E2E_OUT/version.out" | tr -d '\r')" = "Orvanta $(head -1 "$win/version.txt")" ] &&
  e2e_pass "--version on standard output, status 0" ||
  e2e_fail "--version: $(cat "$E2E_OUT/version.out" "$E2E_OUT/version.err")"
wine_run help 60 wine "$exe" --help
[ $? = 0 ] && grep -q -- '--zoom=N' "$E2E_OUT/help.out" && grep -qF '%APPDATA%\orvanta\Orvanta.json' "$E2E_OUT/help.out" &&
  e2e_pass "--help lists the options and the saved file, status 0" ||
  e2e_fail "--help: $(cat "$E2E_OUT/help.out" "$E2E_OUT/help.err")"
for bad in --zoom=0 --foreground=red --position=1 --zone=Mars/Base --format=%Q --frobnicate; do
  wine_run bad 60 wine "$exe" "$bad"
  status=$?
  err=$(tr -d '\r' <"$E2E_OUT/bad.err")
  [ "$status" = 2 ] && [ "$(wc -l <<<"$err")" = 2 ] && [[ $(head -1 <<<"$err") == "orvanta: "*"${bad#*=}"* ]] &&
    [ "$(tail -1 <<<"$err")" = "Try 'orvanta --help' for more information." ] &&
    e2e_pass "$bad: \"$(head -1 <<<"$err")\", status 2" || e2e_fail "$bad: status $status: $err"
done

# Started as a shortcut starts it, with no standard handles and no console: a message box,
# and the same status. A failed start too: at 480 DPI a window 16 times the size is larger
# than any window system maps.
wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 480
for run in "--version:0" "--frobnicate:2" "--zoom=16 --defaults:1"; do
  option=${run%:*} want=${run#*:}
  # shellcheck disable=SC2086
  wine start /wait /unix "$exe" $option >"$E2E_OUT/box.out" 2>&1 &
  pid=$!
  box=
  for _ in $(seq 150); do
    box=$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] && xdotool key --window "$box" Return
  status=0
  e2e_wait_exit "$pid" 20 || status=$?
  [ -n "$box" ] && [ "$status" = "$want" ] && e2e_pass "$option without a console: a message box, status $want" ||
    e2e_fail "$option without a console: box \"$box\", status $status: $(cat "$E2E_OUT/box.out")"
done
wine_run too-large 60 wine "$exe" --zoom=16 --defaults
status=$?
err=$(tr -d '\r' <"$E2E_OUT/too-large.err")
[ "$status" = 1 ] && [[ $err == "orvanta: cannot open a window: a window of "*" is larger than any window system maps"* ]] &&
  e2e_pass "a failed start with a standard error: one line, status 1: $err" ||
  e2e_fail "a failed start: status $status: $err"

# --- the choices: zoomed, placed and on top, saved in the application-data folder -------------
wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
saved=$appdata/orvanta/Orvanta.json
rm -f "$saved"
convert "$E2E_OUT/expected-96.png" -sample 200% "$E2E_OUT/expected-zoom-2.png"
for run in "chosen:--zoom=2 --position=40,30 --on-top" "restored:"; do
  name=${run%%:*}
  # shellcheck disable=SC2086
  e2e_start "$name" env LD_PRELOAD="$E2E_LIBFAKETIME" FAKETIME='2026-01-15 10:30:59' wine "$exe" ${run#*:}
  pid=$E2E_PID
  if window=$(e2e_wait_for_window Orvanta 30); then
    e2e_expect_window_image "$window" "$E2E_OUT/expected-zoom-2.png" "$E2E_OUT/$name.png" 10 &&
      e2e_pass "$name: the window is 530 x 224, the usual picture with each pixel a 2 x 2 block" ||
      e2e_fail "$name: the window is not the zoomed picture"
    e2e_close_window "$window"
    e2e_wait_exit "$pid" 15 || e2e_fail "$name: not closed with status 0"
  else
    kill "$pid" 2>/dev/null
    e2e_fail "$name: no window: $(cat "$E2E_OUT/$name.err")"
  fi
  [ -s "$E2E_OUT/$name.err" ] && e2e_fail "$name: orvanta.exe wrote: $(cat "$E2E_OUT/$name.err")"
  if [ "$name" = chosen ]; then
    tr -d ' \r' <"$saved" >"$E2E_OUT/saved.json" 2>/dev/null
    grep -q '"StartUpPosition":0' "$E2E_OUT/saved.json" && grep -q '"Left":600' "$E2E_OUT/saved.json" &&
      grep -q '"Top":450' "$E2E_OUT/saved.json" && grep -q '"OnTop":true' "$E2E_OUT/saved.json" &&
      grep -A2 '"Key":"Zoom"' "$E2E_OUT/saved.json" | grep -q '"Value":2' &&
      e2e_pass "closing saves the place (40,30: Left 600, Top 450), on top and the zoom in %APPDATA%\\orvanta" ||
      e2e_fail "the saved window $saved: $(cat "$saved" 2>&1)"
  fi
done

e2e_finish
