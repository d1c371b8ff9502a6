#!/usr/bin/env bash
# Wayland starts on edges of the environment: an empty LIBDECOR_PLUGIN_DIR is as unset (the
# window has its title bar and close button), one with no plugin is one line naming it, an
# unset XDG_RUNTIME_DIR is named as the reason, and a DISPLAY whose server never answers says
# what the program waits for. Run on weston:
#
#   with-xvfb.sh -- wayland.sh script wayland_start.sh ORVANTA
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib.sh
. "$here/lib.sh"
echo "output in $E2E_OUT"

# An empty LIBDECOR_PLUGIN_DIR: the close button closes the window, nothing printed.
e2e_start empty-plugin-dir env LIBDECOR_PLUGIN_DIR= "$program"
pid=$E2E_PID
if window=$(e2e_wait_for_window Orvanta 10); then
  sleep 0.5
  e2e_close_window "$window"
  status=0
  e2e_wait_exit "$pid" 5 || status=$?
  [ "$status" -eq 0 ] && [ ! -s "$E2E_OUT/empty-plugin-dir.err" ] &&
    e2e_pass "LIBDECOR_PLUGIN_DIR empty: the title bar's close button closes it, status 0, nothing printed" ||
    e2e_fail "LIBDECOR_PLUGIN_DIR empty: status $status after the close button: $(tr '\n' '|' <"$E2E_OUT/empty-plugin-dir.err")"
else
  e2e_fail "LIBDECOR_PLUGIN_DIR empty: no window; stderr: $(cat "$E2E_OUT/empty-plugin-dir.err")"
  kill -KILL "$pid" 2>/dev/null
fi

# refused NAME REGEX ENV...: one line matching REGEX, status 1.
refused() {
  local name=$1 regex=$2 status=0
  shift 2
  timeout 20 "${E2E_RUN[@]}" env "$@" "$program" 2>"$E2E_OUT/$name.err" >/dev/null || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_OUT/$name.err")" -eq 1 ] && grep -Eq -- "$regex" "$E2E_OUT/$name.err" &&
    e2e_pass "$name: $(cat "$E2E_OUT/$name.err")" ||
    e2e_fail "$name: expected status 1 and one line matching /$regex/, got $status: $(tr '\n' '|' <"$E2E_OUT/$name.err")"
}
mkdir -p "$E2E_OUT/no-plugins"
refused "LIBDECOR_PLUGIN_DIR without plugins" \
  "^orvanta: cannot open a window: libdecor has no decorations: LIBDECOR_PLUGIN_DIR=$E2E_OUT/no-plugins holds no plugin \(orvanta-test\)$" \
  LIBDECOR_PLUGIN_DIR="$E2E_OUT/no-plugins"
refused "XDG_RUNTIME_DIR unset" \
  '^orvanta: cannot open a window: cannot connect to the Wayland display .+: XDG_RUNTIME_DIR is not set$' \
  -u XDG_RUNTIME_DIR

# DISPLAY naming a server that never answers: after a few seconds one line says so; the
# signals still end it at once.
e2e_silent_x_display
e2e_start silent-x env DISPLAY="$E2E_SILENT_DISPLAY" "$program"
pid=$E2E_PID
if e2e_wait_for_line "$E2E_OUT/silent-x.err" "^orvanta: still waiting for the X server on $E2E_SILENT_DISPLAY to answer$" 15; then
  e2e_pass "DISPLAY=$E2E_SILENT_DISPLAY never answers: $(cat "$E2E_OUT/silent-x.err")"
else
  e2e_fail "DISPLAY=$E2E_SILENT_DISPLAY never answers: no line says what it waits for: $(cat "$E2E_OUT/silent-x.err")"
fi
e2e_signal_ends "$pid" TERM 143 "DISPLAY=$E2E_SILENT_DISPLAY never answers"
e2e_silent_x_display_end
e2e_finish
