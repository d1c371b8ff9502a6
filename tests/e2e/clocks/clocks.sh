#!/usr/bin/env bash
# The Clocks example, built on the installed package, on a real X server with real clicks:
# what the clicks change on screen, what the window saves as it closes and shows again at the
# next start, a saved file that cannot be read or used, a folder it cannot write to, a saved
# file kept as a link or read-only or shared by two windows, and --members.
# Run under with-xvfb.sh (96 DPI):
#
#   with-xvfb.sh -- clocks.sh CLOCKS BUILT_IN_DEFINITION
#
# On Wayland (with-xvfb.sh -- wayland.sh script clocks.sh ...) the clicks, the save on close
# (by SIGTERM there) and the next start alone: the rest is the host's, the same on both.
set -uo pipefail

clocks=$1
built_in=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
echo "output in $E2E_OUT"
export LC_ALL=C  # the time text is 10:30:59
export TZ=UTC    # the faked time is 10:30:59 UTC: 19:30:59 in Tokyo, 10:30:59 AM in London,
                 # 16:00:59 in Kolkata

# Each clock's place at 96 DPI (15 twips a pixel), and a point inside it to click.
declare -A geometry=([LCD1]=160x33+8+8 [LCD2]=200x33+8+49 [LCD3]=249x33+8+90)
declare -A point=([LCD1]="88 24" [LCD2]="108 65" [LCD3]="132 106")
# In each clock's zone the hour starts with a 1, so the lit segments start 19 pixels in when
# left-aligned (the leading 1 lights only its right-hand segments), and Tokyo's and
# Kolkata's end 3 pixels before the edge when right-aligned (their last 9).
left_margin=19
right_margin=3

# look IMAGE CLOCK -> "<alignment> <frame>" as the clock shows on screen: left, right or
# centre by where its lit segments are; framed or bare by its corner pixel.
look() {
  local crop=$E2E_OUT/crop.png bbox corner width w x alignment frame
  # Kolkata's segments are dark blue (ForeColor 0x00800000): lit as the black ones are.
  convert "$1" -crop "${geometry[$2]}" +repage -fill black -opaque 'srgb(0,0,128)' "$crop"
  corner=$(convert "$crop" -format '%[pixel:p{0,0}]' info:)
  bbox=$(convert "$crop" -fill white +opaque black -format '%@' info:)  # WxH+X+Y
  width=${geometry[$2]%%x*}
  w=${bbox%%x*}
  x=$(echo "$bbox" | cut -d+ -f2)
  if [ "$x" -eq "$left_margin" ]; then
    alignment=left
  elif [ $((width - x - w)) -eq "$right_margin" ]; then
    alignment=right
  elif [ "$x" -gt "$left_margin" ] && [ $((width - x - w)) -gt "$right_margin" ]; then
    alignment=centre
  else
    alignment="unplaced($bbox)"
  fi
  case "$corner" in
    "srgb(115,115,115)") frame=framed ;;
    "srgb(128,184,0)") frame=bare ;;
    *) frame="frame($corner)" ;;
  esac
  echo "$alignment $frame"
}

# expect_clocks WINDOW OUT.png "LCD1 left bare" ... : screenshots until every clock shows as
# listed (a change shows at the clock's next tick), for up to 3 s.
expect_clocks() {
  local window=$1 image=$2 deadline seen want clock
  shift 2
  deadline=$(_e2e_deadline_ms 3)
  while :; do
    e2e_screenshot "$window" "$image" || return 1
    seen=()
    for want in "$@"; do
      clock=${want%% *}
      seen+=("$clock $(look "$image" "$clock")")
    done
    [ "${seen[*]}" = "$*" ] && return 0
    if [ "$(_e2e_now_ms)" -ge "$deadline" ]; then
      echo "expected: $*" >&2
      echo "shown:    ${seen[*]}" >&2
      return 1
    fi
    sleep 0.05
  done
}

click() { sleep 0.7; e2e_click "$1" ${point[$2]}; }  # past any double click
double_click() { sleep 0.7; e2e_click "$1" ${point[$2]} 2; }

# The example at 10:30:59 (the monotonic clock that drives the timer runs on): libfaketime
# itself, not the faketime wrapper, whose child a signal would not reach.
libfaketime=$(e2e_libfaketime)
frozen=(env LD_PRELOAD="$libfaketime" FAKETIME="2026-01-15 10:30:59" FAKETIME_DONT_FAKE_MONOTONIC=1)

# start NAME [runner...]: the example, frozen; sets window and pid.
start() {
  local name=$1
  shift
  e2e_start "$name" "$@" "${frozen[@]}" "$clocks"
  pid=$E2E_PID
  window=$(e2e_wait_for_window Clocks 10) || {
    e2e_fail "$name: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill -KILL "$pid" 2>/dev/null
    return 1
  }
}

# close NAME: the window manager's close (SIGTERM on Wayland); the program ends with status 0.
close() {
  local status=0
  if [ -n "${E2E_WESTON_OUTPUT:-}" ]; then kill -TERM "$pid"; else e2e_close_window "$window"; fi
  e2e_wait_exit "$pid" 3 || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$1: exit status $status"
}

same_file() { cmp -s "$1" "$2"; }

built_in_clocks=("LCD1 left bare" "LCD2 centre framed" "LCD3 right framed")

# --- What it prints, when it cannot be written: status 1 and one line.
for arg in --help --members; do
  status=0
  "$clocks" "$arg" >/dev/full 2>"$E2E_OUT/full.err" || status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$E2E_OUT/full.err")" = "clocks: cannot write $arg: No space left on device" ] &&
    e2e_pass "$arg >/dev/full: $(cat "$E2E_OUT/full.err")" ||
    e2e_fail "$arg >/dev/full: expected status 1 and one line, got $status: $(cat "$E2E_OUT/full.err")"
done

# --- The published members, as a designer lists them.
members=$("$clocks" --members | awk -F'  ' '{ print $1 " " $2 }' | paste -sd,)
expected="Alignment property,BorderStyle property,Enabled property,AccessibleName property,AccessibleDescription property,Clear method,Show method,Click event,DblClick event"
[ "$members" = "$expected" ] && e2e_pass "--members lists the clock's nine members" ||
  e2e_fail "--members: expected \"$expected\", got \"$members\""
"$clocks" --members | grep -qx 'Alignment  property  ;Misc (-2)  Returns/sets .*' &&
  e2e_pass "--members gives each member's category and description" ||
  e2e_fail "--members: no category and description for Alignment: $("$clocks" --members | head -1)"

# --- Clicks, the save on close, and the next start. XDG_CONFIG_HOME unset: ~/.config.
export HOME=$E2E_OUT/home
unset XDG_CONFIG_HOME
rm -rf "$HOME"
mkdir -p "$HOME"
saved=$HOME/.config/orvanta-clocks/Clocks.json

if start first; then
  if expect_clocks "$window" "$E2E_OUT/built-in.png" "${built_in_clocks[@]}"; then
    e2e_pass "the built-in window: LCD1 left-aligned without a frame, LCD2 centred, LCD3 right-aligned"
  else
    e2e_fail "the built-in window is not as defined"
  fi
  # Click cycles Alignment 0 -> 1 -> 2 -> 0, that is left -> right -> centre -> left.
  click "$window" LCD1
  expect_clocks "$window" "$E2E_OUT/click.png" "LCD1 right bare" "LCD2 centre framed" &&
    e2e_pass "a click moves left-aligned LCD1 to the right" ||
    e2e_fail "a click on LCD1 did not right-align it alone"
  click "$window" LCD3
  expect_clocks "$window" "$E2E_OUT/click.png" "LCD3 centre framed" &&
    e2e_pass "a click centres right-aligned LCD3" || e2e_fail "a click on LCD3 did not centre it"
  # A double click's first press is a click: LCD2 goes from centre to left, then loses its frame.
  double_click "$window" LCD2
  expect_clocks "$window" "$E2E_OUT/clicked.png" "LCD1 right bare" "LCD2 left bare" "LCD3 centre framed" &&
    e2e_pass "a double click on LCD2 left-aligns it and takes its frame off" ||
    e2e_fail "a double click on LCD2 did not give a left-aligned clock without a frame"
  double_click "$window" LCD1
  expect_clocks "$window" "$E2E_OUT/clicked.png" "LCD1 centre framed" "LCD2 left bare" "LCD3 centre framed" &&
    e2e_pass "a double click on LCD1 centres it and puts its frame back" ||
    e2e_fail "a double click on LCD1 did not give a centred, framed clock"
  close first
  [ -s "$E2E_OUT/first.err" ] && e2e_fail "clocks wrote to stderr: $(cat "$E2E_OUT/first.err")"
  # Only the entries that differ from their defaults are stored: LCD2's Alignment is gone.
  if same_file "$here/after-clicks.json" "$saved"; then
    e2e_pass "on close ~/.config/orvanta-clocks/Clocks.json holds exactly the changed entries"
  else
    e2e_fail "the saved window differs from after-clicks.json: $(diff "$here/after-clicks.json" "$saved" 2>&1 | head -20)"
  fi
  leftovers=$(find "$HOME" -type f ! -path "$saved")
  [ -z "$leftovers" ] && e2e_pass "the save leaves no other file" || e2e_fail "files besides the save: $leftovers"
fi

if start again; then
  expect_clocks "$window" "$E2E_OUT/again.png" "LCD1 centre framed" "LCD2 left bare" "LCD3 centre framed" &&
    e2e_compare "$E2E_OUT/clicked.png" "$E2E_OUT/again.png" &&
    e2e_pass "the next start shows the window as it was left, pixel for pixel" ||
    e2e_fail "the next start does not show the window as it was left"
  close again
  same_file "$here/after-clicks.json" "$saved" && e2e_pass "closing it unchanged saves the same file" ||
    e2e_fail "closing the restored window unchanged changed the saved file"
fi

[ -n "${E2E_WESTON_OUTPUT:-}" ] && e2e_finish

# --- A saved file that cannot be read is set aside and the window starts from its built-in
# definition. The cases share one folder, so each finds the ones before it already set aside.
export XDG_CONFIG_HOME=$E2E_OUT/config
rm -rf "$XDG_CONFIG_HOME"
folder=$XDG_CONFIG_HOME/orvanta-clocks
saved=$folder/Clocks.json
mkdir -p "$folder"
damaged_cases=(
  # name           what the line names
  "truncated       syntax error"
  "not-json        syntax error"
  "empty           syntax error"
  "wrong-type      /Controls/0/Width"
  "unknown-class   unknown control class \"Clocks.Gauge\""
  "folder          Is a directory"
  "fifo            not a regular file"
  "dev-zero        not a regular file"
  "sparse          larger than 1 MiB"
  "no-clocks       /Controls: no clock \"LCD1\""
  "zero-width      /ClientWidth: 0 twips are less than a pixel"
  "one-twip-high   /ClientHeight: 1 twips are less than a pixel"
)
# kept A B: B is A as it was: the same kind, size and link target, the same content for a
# file of a readable size or a folder.
kept() {
  [ "$(stat -c '%F %s' "$1")" = "$(stat -c '%F %s' "$2")" ] || return 1
  [ "$(readlink "$1")" = "$(readlink "$2")" ] || return 1
  case "$(stat -c %F "$1")" in
    directory) diff -r "$1" "$2" >/dev/null 2>&1 ;;
    "regular file") [ "$(stat -c %s "$1")" -gt 1048576 ] || cmp -s "$1" "$2" ;;
  esac
}
for case in "${damaged_cases[@]}"; do
  name=${case%% *}
  reason=$(echo "${case#* }" | sed 's/^ *//')
  copy=$E2E_OUT/damaged-$name
  rm -rf "$copy"
  case "$name" in
    truncated) head -c 300 "$here/after-clicks.json" >"$copy" ;;
    not-json) echo "LCD1 right, LCD2 left" >"$copy" ;;
    empty) : >"$copy" ;;
    wrong-type) sed '0,/"Width": 2400/s//"Width": "wide"/' "$here/after-clicks.json" >"$copy" ;;
    unknown-class) sed 's/"Clocks.LCD"/"Clocks.Gauge"/' "$here/after-clicks.json" >"$copy" ;;
    folder) mkdir "$copy" && echo "kept" >"$copy/inside" ;;
    # Reading these must neither block (a FIFO nobody writes), nor read without end (a link
    # to /dev/zero), nor take a gigabyte (a sparse file).
    fifo) mkfifo "$copy" ;;
    dev-zero) ln -s /dev/zero "$copy" ;;
    sparse) truncate -s 1G "$copy" ;;
    # Definitions that read but make no window this program can use.
    no-clocks) /usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); d["Controls"] = []; print(json.dumps(d))' \
      "$here/after-clicks.json" >"$copy" ;;
    zero-width) sed 's/"ClientWidth": [0-9]*/"ClientWidth": 0/' "$here/after-clicks.json" >"$copy" ;;
    one-twip-high) sed 's/"ClientHeight": [0-9]*/"ClientHeight": 1/' "$here/after-clicks.json" >"$copy" ;;
  esac
  rm -rf "$saved"
  cp -a "$copy" "$saved"
  start "damaged-$name" || continue
  expect_clocks "$window" "$E2E_OUT/damaged-$name.png" "${built_in_clocks[@]}" &&
    e2e_compare "$E2E_OUT/built-in.png" "$E2E_OUT/damaged-$name.png" &&
    e2e_pass "$name: the window starts from its built-in definition" ||
    e2e_fail "$name: the window does not show the built-in definition"
  close "damaged-$name"
  err=$E2E_OUT/damaged-$name.err
  aside=$(sed -n "s|^clocks: $saved could not be read and is set aside as \(.*\.damaged\(-[0-9]*\)\?\): .*|\1|p" "$err")
  if [ "$(wc -l <"$err")" -eq 1 ] && [ -n "$aside" ] && grep -qF -- "$reason" "$err"; then
    e2e_pass "$name: one line: $(cat "$err")"
  else
    e2e_fail "$name: expected one line naming the file, where it went and \"$reason\"; got: $(cat "$err")"
  fi
  if [ -n "$aside" ] && kept "$copy" "$aside"; then
    e2e_pass "$name: the damaged file is kept whole as $(basename "$aside")"
  else
    e2e_fail "$name: the damaged file is not kept as it was (\"$aside\")"
  fi
  same_file "$built_in" "$saved" && e2e_pass "$name: on close the built-in window is saved in its place" ||
    e2e_fail "$name: the file saved on close is not the built-in definition"
done
asides=$(find "$folder" -maxdepth 1 -name 'Clocks.json.damaged*' | wc -l)
[ "$asides" -eq "${#damaged_cases[@]}" ] && e2e_pass "no damaged file replaced another: $asides set aside" ||
  e2e_fail "expected ${#damaged_cases[@]} files set aside, found $asides"

# --- A folder it cannot write to: one line on close, status 0, nothing on disk changes. Root
# writes anywhere, so as root the program runs as an unmapped user in a user namespace.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(unshare --user)
disk_state() {  # every path under $1 with its kind, mode, size, time and content
  find "$1" -printf '%p %y %m %s %T@\n' | sort
  find "$1" -type f -exec md5sum {} + | sort
}
unwritable_cases=(
  # name          folder made read-only   what the line says
  "folder         orvanta-clocks          cannot save FormClocks to $E2E_OUT/unwritable-folder/orvanta-clocks/Clocks.json: create: Permission denied"
  "parent         .                       cannot save FormClocks: cannot make the folder $E2E_OUT/unwritable-parent/orvanta-clocks: Permission denied"
)
for case in "${unwritable_cases[@]}"; do
  read -r name locked line <<<"$case"
  export XDG_CONFIG_HOME=$E2E_OUT/unwritable-$name
  chmod -R u+w "$XDG_CONFIG_HOME" 2>/dev/null
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME"
  if [ "$locked" != . ]; then
    mkdir -p "$XDG_CONFIG_HOME/$locked"
    cp "$here/after-clicks.json" "$XDG_CONFIG_HOME/$locked/Clocks.json"
  fi
  chmod 555 "$XDG_CONFIG_HOME/$locked"
  before=$(disk_state "$XDG_CONFIG_HOME")
  start "unwritable-$name" "${as_user[@]}" || continue
  click "$window" LCD3
  sleep 0.2
  close "unwritable-$name"
  err=$E2E_OUT/unwritable-$name.err
  [ "$(cat "$err")" = "clocks: $line" ] && e2e_pass "$name: one line on close: $(cat "$err")" ||
    e2e_fail "$name: expected the one line \"clocks: $line\", got: $(cat "$err")"
  [ "$(disk_state "$XDG_CONFIG_HOME")" = "$before" ] && e2e_pass "$name: nothing on disk changed" ||
    e2e_fail "$name: the config folder changed: $(diff <(echo "$before") <(disk_state "$XDG_CONFIG_HOME"))"
  chmod -R u+w "$XDG_CONFIG_HOME"
done

# --- Saved files as users keep them: a link into a dotfiles folder is written through and
# stays a link; a read-only file is left alone with one line; of two windows on one file, the
# one closed last is kept and says that it replaced the other's.
export XDG_CONFIG_HOME=$E2E_OUT/kept
chmod -R u+w "$XDG_CONFIG_HOME" 2>/dev/null
rm -rf "$XDG_CONFIG_HOME" "$E2E_OUT/dotfiles"
folder=$XDG_CONFIG_HOME/orvanta-clocks
saved=$folder/Clocks.json
mkdir -p "$folder" "$E2E_OUT/dotfiles"
cp "$here/after-clicks.json" "$E2E_OUT/dotfiles/Clocks.json"
ln -s ../../dotfiles/Clocks.json "$saved"
if start linked; then
  click "$window" LCD3
  expect_clocks "$window" "$E2E_OUT/linked.png" "LCD3 left framed" >/dev/null
  close linked
  if [ "$(readlink "$saved")" = ../../dotfiles/Clocks.json ] && [ -z "$(find "$folder" "$E2E_OUT/dotfiles" -type f ! -name Clocks.json)" ] &&
    ! same_file "$here/after-clicks.json" "$E2E_OUT/dotfiles/Clocks.json" && [ ! -s "$E2E_OUT/linked.err" ]; then
    e2e_pass "a saved file that is a link: the link stays, its target holds the window as left"
  else
    e2e_fail "a saved link: $(ls -l "$folder" "$E2E_OUT/dotfiles"); stderr: $(cat "$E2E_OUT/linked.err")"
  fi
fi

rm -f "$saved"
cp "$here/after-clicks.json" "$saved"
chmod 444 "$saved"
before=$(disk_state "$XDG_CONFIG_HOME")
if start read-only; then
  click "$window" LCD3
  sleep 0.2
  close read-only
  line="clocks: cannot save FormClocks to $saved: $saved is read-only"
  [ "$(cat "$E2E_OUT/read-only.err")" = "$line" ] && e2e_pass "a read-only saved file: one line on close: $line" ||
    e2e_fail "a read-only saved file: expected \"$line\", got: $(cat "$E2E_OUT/read-only.err")"
  [ "$(disk_state "$XDG_CONFIG_HOME")" = "$before" ] && e2e_pass "a read-only saved file: nothing on disk changed" ||
    e2e_fail "a read-only saved file changed: $(diff <(echo "$before") <(disk_state "$XDG_CONFIG_HOME"))"
fi

# other_window EXCEPT: a visible Clocks window that is not EXCEPT, within 10 s.
other_window() {
  local id title deadline
  deadline=$(_e2e_deadline_ms 10)
  while [ "$(_e2e_now_ms)" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --class '.' 2>/dev/null); do
      title=$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
      [ "$title" = Clocks ] && [ "$id" != "$1" ] && echo "$id" && return 0
    done
    sleep 0.05
  done
  return 1
}
chmod 644 "$saved"
if start first-of-two; then
  first_window=$window first_pid=$pid
  e2e_start second-of-two "${frozen[@]}" "$clocks"
  second_pid=$E2E_PID
  if second_window=$(other_window "$first_window"); then
    click "$first_window" LCD1
    expect_clocks "$first_window" "$E2E_OUT/first-of-two.png" "LCD1 left framed" >/dev/null
    window=$first_window pid=$first_pid close first-of-two
    cp "$saved" "$E2E_OUT/first-of-two.json"
    click "$second_window" LCD3
    expect_clocks "$second_window" "$E2E_OUT/second-of-two.png" "LCD1 centre framed" "LCD3 left framed" >/dev/null
    window=$second_window pid=$second_pid close second-of-two
    line="clocks: $saved was changed by another program since this window read it; that change is replaced by this window, closed last"
    [ ! -s "$E2E_OUT/first-of-two.err" ] && [ "$(cat "$E2E_OUT/second-of-two.err")" = "$line" ] &&
      e2e_pass "two windows on one saved file: the one closed last says it replaced the other's" ||
      e2e_fail "two windows on one saved file: expected \"$line\" from the second alone; first: $(cat "$E2E_OUT/first-of-two.err"); second: $(cat "$E2E_OUT/second-of-two.err")"
    ! same_file "$E2E_OUT/first-of-two.json" "$saved" && ! same_file "$here/after-clicks.json" "$saved" &&
      e2e_pass "two windows on one saved file: the file holds the window closed last" ||
      e2e_fail "two windows on one saved file: the file does not hold the second window"
  else
    e2e_fail "two windows on one saved file: no second window; stderr: $(cat "$E2E_OUT/second-of-two.err")"
    kill -KILL "$first_pid" "$second_pid" 2>/dev/null
  fi
fi

# Two windows on one file closing at the same moment (a logout): they save in turn, so the
# one that saves second says that it replaced the other's, every time.
line="clocks: $saved was changed by another program since this window read it; that change is replaced by this window, closed last"
rounds=0
for round in 1 2 3 4 5; do
  start "at-once-$round-a" || break
  first_window=$window first_pid=$pid
  e2e_start "at-once-$round-b" "${frozen[@]}" "$clocks"
  second_pid=$E2E_PID
  if ! other_window "$first_window" >/dev/null; then
    e2e_fail "closing at once, round $round: no second window"
    kill -KILL "$first_pid" "$second_pid" 2>/dev/null
    break
  fi
  kill -TERM "$first_pid" "$second_pid"
  e2e_wait_exit "$first_pid" 5 || e2e_fail "closing at once, round $round: the first ended with $?"
  e2e_wait_exit "$second_pid" 5 || e2e_fail "closing at once, round $round: the second ended with $?"
  said=$(cat "$E2E_OUT/at-once-$round-a.err" "$E2E_OUT/at-once-$round-b.err")
  if [ "$said" = "$line" ]; then
    rounds=$((rounds + 1))
  else
    e2e_fail "closing at once, round $round: expected the line from one of them, got: ${said:-nothing}"
  fi
done
[ "$rounds" -eq 5 ] && e2e_pass "two windows closing at the same moment: one says it replaced the other's, 5 rounds of 5"

e2e_finish
