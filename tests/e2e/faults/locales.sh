#!/usr/bin/env bash
# The demo in locales whose time text is long (130 bytes, wider than the window), has
# multi-byte characters between the digits, or that do not exist: the clock still runs (its
# picture changes with the seconds), nothing is printed, and it closes with status 0.
# The two locales are compiled into a temporary directory and reached through LOCPATH, so
# nothing is installed and no root is needed.
# Run under with-xvfb.sh:   locales.sh ORVANTA
set -uo pipefail
orvanta=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

locales="$E2E_OUT/locales"
rm -rf "$locales"
mkdir -p "$locales"
source_c=/usr/share/i18n/locales/C

# The C locale with another %X. localedef aborts on a t_fmt much longer than 60 characters,
# so length comes from multi-byte characters: 20 of three bytes each side of the digits,
# which stay in the middle, where the centred clock shows them.
make_locale() {
  local name=$1 t_fmt=$2
  sed "s|^t_fmt .*|t_fmt   \"$t_fmt\"|" "$source_c" >"$locales/$name.src"
  if ! localedef -i "$locales/$name.src" -f UTF-8 "$locales/$name.UTF-8" >"$locales/$name.log" 2>&1; then
    e2e_fail "localedef could not make $name: $(tail -3 "$locales/$name.log")"
    return 1
  fi
}
fill=$(printf '<U6642>%.0s' $(seq 20))
make_locale orv_LONG "$fill %H:%M:%S $fill"
make_locale orv_MB "%H<U6642>%M<U5206>%S<U79D2>"

# The client area after the clock has had time to draw, and again a second and a bit later.
clock_runs() {
  local name=$1 window=$2
  sleep 0.3
  e2e_screenshot "$window" "$E2E_OUT/$name-1.png" || return 1
  sleep 1.2
  e2e_screenshot "$window" "$E2E_OUT/$name-2.png" || return 1
  local diff
  diff=$(compare -metric AE "$E2E_OUT/$name-1.png" "$E2E_OUT/$name-2.png" null: 2>&1)
  [ "$diff" != 0 ]
}

# The demo's window by its class.
wait_for_demo_window() {
  local deadline=$(($(date +%s) + 10)) id
  while [ "$(date +%s)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --classname '^orvanta$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

run_case() {
  local name=$1 what=$2
  shift 2
  e2e_start "$name" env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LANGUAGE LOCPATH="$locales" "$@" "$orvanta"
  local pid=$E2E_PID window status=0
  if ! window=$(wait_for_demo_window); then
    e2e_fail "$what: no window; stderr: $(cat "$E2E_OUT/$name.err")"
    kill -KILL "$pid" 2>/dev/null
    return
  fi
  if clock_runs "$name" "$window"; then
    e2e_pass "$what: the clock runs"
  else
    e2e_fail "$what: the picture did not change in 1.2 s; see $E2E_OUT/$name-*.png"
  fi
  e2e_close_window "$window"
  e2e_wait_exit "$pid" 5 || status=$?
  [ "$status" -eq 0 ] && e2e_pass "$what: closes with status 0" ||
    e2e_fail "$what: expected status 0, got $status"
  [ ! -s "$E2E_OUT/$name.err" ] && e2e_pass "$what: nothing on stderr" ||
    e2e_fail "$what: expected nothing on stderr, got: $(cat "$E2E_OUT/$name.err")"
}

# The locales take effect only if the C library finds them; check that first.
long_text=$(LOCPATH="$locales" LC_ALL=orv_LONG.UTF-8 date +%X)
if [ "$(printf '%s' "$long_text" | wc -c)" -eq 130 ]; then
  e2e_pass "the long locale's time text is 130 bytes: $long_text"
else
  e2e_fail "expected a 130-byte time text from orv_LONG.UTF-8, got \"$long_text\""
fi

run_case long "a 130-byte time text" LANG=C.UTF-8 LC_TIME=orv_LONG.UTF-8
run_case multibyte "multi-byte characters between the digits" LANG=C.UTF-8 LC_TIME=orv_MB.UTF-8
run_case multibyte-everywhere "the multi-byte locale for every category" LANG=orv_MB.UTF-8
run_case unknown "an unknown LANG" LANG=xx_NOWHERE.UTF-8
run_case unknown-lc-all "an unknown LC_ALL" LC_ALL=xx_NOWHERE.UTF-8
e2e_finish
