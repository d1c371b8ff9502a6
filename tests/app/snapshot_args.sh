#!/usr/bin/env bash
# orvanta-snapshot takes its arguments whole or not at all, a write that fails names the path
# and the reason and leaves no file behind, and --out writes through links, into what is not a
# regular file directly, and to stdout for -; a link planted at its temporary file's place is
# never written through.
#   snapshot_args.sh SNAPSHOT
set -uo pipefail
snapshot=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/snapshot-args.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
pass() { echo "ok   - $*"; }

# Arguments: status 2 and one line naming what was wrong, no file; or status 0 and a file.
while IFS='|' read -r expected args; do
  rm -f "$work/out.png"
  status=0
  # shellcheck disable=SC2086
  "$snapshot" $args --out "$work/out.png" 2>"$work/err" || status=$?
  if [ "$expected" = 0 ]; then
    [ "$status" -eq 0 ] && [ -s "$work/out.png" ] && pass "$args: accepted" ||
      fail "$args: expected status 0 and a file, got $status: $(cat "$work/err")"
  else
    [ "$status" -eq 2 ] && [ ! -e "$work/out.png" ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
      pass "$args: $(cat "$work/err")" ||
      fail "$args: expected status 2, one line and no file, got $status: $(cat "$work/err")"
  fi
done <<'CASES'
0|--time 00:00:00
0|--time 23:59:59 --dpi 120
2|--time 1:2:3junk
2|--time 10:30:59junk
2|--time 23:59:60
2|--time 24:00:00
2|--time 1:02:03
2|--time 10:30
2|--time 4294967306:00:00
2|--time -1:00:00
2|--time -0:-0:-0
2|--time +1:+2:+3
2|--dpi 96abc
2|--dpi 96.5
2|--dpi 23
2|--dpi 961
2|--dpi 99999999999999999999
CASES

# An option without its value: status 2, the first line naming it.
for option in --out --time --text --dpi; do
  status=0
  "$snapshot" $option 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] && [ "$(head -n 1 "$work/err")" = "orvanta-snapshot: option '$option' requires an argument" ] &&
    pass "$option without a value: $(head -n 1 "$work/err")" ||
    fail "$option without a value: expected status 2 and that it requires an argument, got $status: $(head -n 1 "$work/err")"
done

# --help that cannot be written: status 1 and one line.
for out in /dev/full closed; do
  status=0
  if [ "$out" = closed ]; then "$snapshot" --help >&- 2>"$work/err" || status=$?
  else "$snapshot" --help >"$out" 2>"$work/err" || status=$?; fi
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^orvanta-snapshot: cannot write --help: ' "$work/err" &&
    pass "--help, stdout $out: $(cat "$work/err")" ||
    fail "--help, stdout $out: expected status 1 and one line, got $status: $(cat "$work/err")"
done

# Writes that fail: the path and strerror, status 1, nothing left beside the path.
write_fails() {  # write_fails WHAT REASON PATH [ulimit -f blocks]
  local what=$1 reason=$2 path=$3 blocks=${4:-}
  local status=0
  if [ -n "$blocks" ]; then
    # Through a pipe: the limit would stop the message too if it went to a file.
    ( ulimit -f "$blocks"; trap '' XFSZ; exec "$snapshot" --out "$path" ) 2>&1 | cat >"$work/err"
    status=${PIPESTATUS[0]}
  else
    "$snapshot" --out "$path" 2>"$work/err" || status=$?
  fi
  if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "orvanta-snapshot: cannot write $path: $reason" ]; then
    pass "$what: $(cat "$work/err")"
  else
    fail "$what: expected status 1 and \"cannot write $path: $reason\", got $status: $(cat "$work/err")"
  fi
}
write_fails "a full device" "No space left on device" /dev/full
write_fails "a file larger than allowed" "File too large" "$work/big.png" 0
write_fails "a folder that does not exist" "No such file or directory" "$work/missing/out.png"
leftovers=$(ls -A "$work" | grep -v '^err$' || true)
[ -z "$leftovers" ] && pass "no partial file is left" || fail "files were left behind: $leftovers"

# A failed write over an existing picture leaves it as it was.
echo previous >"$work/kept.png"
write_fails "over an existing file" "File too large" "$work/kept.png" 0
[ "$(cat "$work/kept.png")" = previous ] && pass "the existing file is untouched" ||
  fail "the existing file was changed"
# Where --out leads elsewhere: the picture goes where the path leads, links stay links, and
# only a regular file (or nothing) is replaced by a rename.
is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
links=$work/links
mkdir -p "$links/sub"
echo previous >"$links/real.png"
ln -s real.png "$links/to-file.png"
ln -s sub/new.png "$links/to-nothing.png"
mkfifo "$links/fifo"
ln -s fifo "$links/to-fifo.png"
ln -s /proc/self/fd/1 "$links/to-stdout"
while read -r what out lands; do
  rm -f "$links/err"
  status=0
  case "$what" in
    fifo) cat "$links/fifo" >"$links/from-fifo.png" &
      "$snapshot" --out "$links/$out" 2>"$links/err" || status=$?
      wait ;;
    stdout) [ "$out" = - ] || [ "${out:0:1}" = / ] || out=$links/$out
      "$snapshot" --out "$out" >"$links/stdout.png" 2>"$links/err" || status=$? ;;
    pipe) [ "$out" = - ] || [ "${out:0:1}" = / ] || out=$links/$out
      "$snapshot" --out "$out" 2>"$links/err" | cat >"$links/piped.png"
      status=${PIPESTATUS[0]} ;;
    *) "$snapshot" --out "$links/$out" 2>"$links/err" || status=$? ;;
  esac
  [ "$status" -eq 0 ] && is_png "$links/$lands" && pass "--out $out ($what): the picture lands in $lands" ||
    fail "--out $out ($what): status $status, $lands is no PNG: $(cat "$links/err")"
done <<'CASES'
file       to-file.png      real.png
nothing    to-nothing.png   sub/new.png
fifo       to-fifo.png      from-fifo.png
stdout     -                stdout.png
stdout     to-stdout        stdout.png
stdout     /dev/fd/1        stdout.png
pipe       -                piped.png
pipe       to-stdout        piped.png
pipe       /dev/fd/1        piped.png
CASES
[ "$(readlink "$links/to-file.png")" = real.png ] && [ "$(readlink "$links/to-nothing.png")" = sub/new.png ] &&
  [ "$(readlink "$links/to-fifo.png")" = fifo ] && [ -p "$links/fifo" ] &&
  [ "$(readlink "$links/to-stdout")" = /proc/self/fd/1 ] &&
  pass "every link still leads where it did, the FIFO is still a FIFO" ||
  fail "a link or the FIFO was replaced: $(ls -l "$links")"
files=$(cd "$links" && find . -mindepth 1 ! -name err | sort | paste -sd' ')
expected="./fifo ./from-fifo.png ./piped.png ./real.png ./stdout.png ./sub ./sub/new.png ./to-fifo.png ./to-file.png ./to-nothing.png ./to-stdout"
[ "$files" = "$expected" ] && pass "no temporary file is left beside a link or its target" ||
  fail "expected only $expected, found $files"

# Another user's links planted at the temporary name the tool would use (the name with its
# pid): a symbolic link and a hard link to a private file. The file is never written and the
# picture lands at --out itself, a regular file.
planted=$work/planted
mkdir -p "$planted"
for kind in symbolic hard; do
  echo secret >"$planted/victim-$kind"
  chmod 600 "$planted/victim-$kind"
  rm -f "$planted/out.png"
  status=0
  flag=-s
  [ "$kind" = hard ] && flag=
  # (sh's pid is the tool's: it execs it.)
  sh -c 'ln $1 "$2" "$3.partial-$$" && exec "$4" --out "$3"' sh "$flag" "$planted/victim-$kind" \
    "$planted/out.png" "$snapshot" 2>"$planted/err" || status=$?
  if [ "$status" -eq 0 ] && [ "$(cat "$planted/victim-$kind")" = secret ] && [ ! -L "$planted/out.png" ] &&
    is_png "$planted/out.png"; then
    pass "a $kind link planted at the temporary name: the file it leads to is untouched, --out is a PNG"
  else
    fail "a $kind link planted at the temporary name: status $status, victim: $(head -c 20 "$planted/victim-$kind" | od -An -c | head -1), out: $(ls -l "$planted/out.png" 2>&1); $(cat "$planted/err")"
  fi
  rm -f "$planted"/out.png.partial-*
done

[ "$failures" -eq 0 ]
